#include "avformat_movie.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "avio_source.h"
#include "packet_placer.h"
#include "quicktime/time_math.h"
#include "sample_table.h"

namespace qt {
namespace {

constexpr uint32_t kMovieScale = 600;

bool isProgramStream(const AVFormatContext& format) {
  return std::strcmp(format.iformat->name, "mpeg") == 0 ||
         std::strcmp(format.iformat->name, "mpegvideo") == 0;
}

// Which streams become tracks: in MPEG files the first video stream is a track of media type 'MPEG'
// and the first sound stream a sound track beside it, played with the pictures (a file without
// pictures shows its first stream as the 'MPEG' track); other files give one track per video or
// sound stream.
std::vector<int> chooseStreams(const AVFormatContext& format) {
  std::vector<int> chosen;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    auto type = format.streams[i]->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) chosen.push_back(int(i));
  }
  if (isProgramStream(format) && !chosen.empty()) {
    auto firstOf = [&](AVMediaType type) {
      return std::find_if(chosen.begin(), chosen.end(),
                          [&](int i) { return format.streams[i]->codecpar->codec_type == type; });
    };
    auto video = firstOf(AVMEDIA_TYPE_VIDEO), sound = firstOf(AVMEDIA_TYPE_AUDIO);
    if (video == chosen.end())
      chosen = {chosen.front()};
    else if (sound == chosen.end())
      chosen = {*video};
    else
      chosen = {*video, *sound};
  }
  return chosen;
}

// The media type of the track made of `stream`: 'MPEG' for an MPEG file's first stream.
OSType mediaTypeOf(const AVFormatContext& format, int stream, bool first) {
  if (isProgramStream(format) && first) return kMpegMedia;
  return format.streams[stream]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? kVideoMedia : kSoundMedia;
}

void finishTimes(TrackDescription& track) {
  auto& samples = track.samples;
  for (size_t i = 0; i + 1 < samples.size(); ++i)
    samples[i].duration = uint32_t(std::max<int64_t>(samples[i + 1].decodeTime - samples[i].decodeTime, 0));
  if (samples.size() > 1 && samples.back().duration == 0)
    samples.back().duration = samples[samples.size() - 2].duration;
  if (!samples.empty())
    track.mediaDuration = addTimes(samples.back().decodeTime, std::max<uint32_t>(samples.back().duration, 1));
}

// MPEG program streams stamp only the packets that begin a pack with a time, so a reference frame
// (I or P) may come without its presentation time; B-frames have theirs. A reference frame is shown
// when the next one is decoded (the decoder holds it back while the B-frames before it come out), and
// the last one when decoding ends. Left as it came, such a frame would seem shown at its decode time,
// on top of another frame's, and the frames around it could no longer be found by time.
void inferPresentationTimes(TrackDescription& track, const std::vector<bool>& unknown) {
  auto& samples = track.samples;
  if (samples.empty() || std::find(unknown.begin(), unknown.end(), false) == unknown.end()) return;
  int64_t nextReference = addTimes(samples.back().decodeTime, samples.back().duration);
  for (size_t i = samples.size(); i-- > 0;) {
    Sample& sample = samples[i];
    if (i < unknown.size() && unknown[i])
      sample.compositionOffset = int32_t(std::max<int64_t>(nextReference - sample.decodeTime, 0));
    const bool reference = (i < unknown.size() && unknown[i]) || sample.compositionOffset != 0;
    if (reference) nextReference = sample.decodeTime;
  }
}

}  // namespace

std::string localPath(const std::string& reference) {
  constexpr std::string_view kFileScheme = "file://";
  return reference.starts_with(kFileScheme) ? reference.substr(kFileScheme.size()) : reference;
}

namespace {

// A decoder that refuses every sample says the same things again each frame: each message (by the
// part of FFmpeg and the text it comes from) reaches stderr once.
void logEachMessageOnce(void* part, int level, const char* format, va_list arguments) {
  if (level > av_log_get_level()) return;
  static std::mutex lock;
  static std::set<std::pair<std::string, const char*>> said;
  const AVClass* kind = part ? *static_cast<AVClass**>(part) : nullptr;
  const std::string partName = kind && kind->class_name ? kind->class_name : "";
  char line[1024];
  int prefix = 1;
  av_log_format_line2(part, level, format, arguments, line, sizeof line, &prefix);
  const std::lock_guard<std::mutex> hold(lock);
  if (!said.emplace(partName, format).second) return;
  std::fputs(line, stderr);
}

}  // namespace

void quietFfmpegLog() {
  // Some decoders (MJPEG, damaged PNG frames) warn once a frame: only errors reach stderr, unless
  // QTML_DEBUG asks for FFmpeg's warnings and notes too.
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(std::getenv("QTML_DEBUG") ? AV_LOG_INFO : AV_LOG_ERROR);
    av_log_set_callback(logEachMessageOnce);
  });
}

std::optional<MovieDescription> describeWithAvformat(const std::shared_ptr<const ByteSource>& file,
                                                     MovieError& error) {
  error = kInvalidMovie;
  AVFormatContext* raw = nullptr;
  if (!file || openSourceInput(&raw, *file) < 0) return std::nullopt;
  std::unique_ptr<AVFormatContext, SourceInputCloser> format(raw);
  // Our own reader is the only judge of QuickTime files.
  if (std::strstr(format->iformat->name, "mov")) return std::nullopt;
  if (avformat_find_stream_info(format.get(), nullptr) < 0) return std::nullopt;

  MovieDescription movie;
  movie.timeScale = kMovieScale;
  movie.fromAtoms = false;
  std::vector<int> chosen = chooseStreams(*format);
  std::vector<int> trackOf(format->nb_streams, -1);
  for (int index : chosen) {
    AVStream* stream = format->streams[index];
    TrackDescription track;
    track.id = uint32_t(index + 1);
    track.mediaTimeScale = uint32_t(std::max(stream->time_base.den, 1));
    bool video = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    track.mediaType = mediaTypeOf(*format, index, movie.tracks.empty());
    if (video) {
      track.width = stream->codecpar->width << 16;
      track.height = stream->codecpar->height << 16;
    }
    SampleDescription description;
    description.dataFormat = stream->codecpar->codec_tag;
    description.width = uint16_t(stream->codecpar->width);
    description.height = uint16_t(stream->codecpar->height);
    track.descriptions.push_back(description);
    trackOf[index] = int(movie.tracks.size());
    movie.tracks.push_back(std::move(track));
  }
  if (movie.tracks.empty()) return std::nullopt;

  // One pass over the packets, since these demuxers build no index before reading.
  PacketPlacer placer(file, movie.tracks.size());
  AVPacket* packet = av_packet_alloc();
  SampleBudget entries;
  std::vector<std::vector<bool>> unknownPresentation(movie.tracks.size());  // per track, per sample
  for (uint64_t ordinal = 0; packet && error == kInvalidMovie && av_read_frame(format.get(), packet) >= 0;
       ++ordinal) {
    int slot = packet->stream_index < int(trackOf.size()) ? trackOf[packet->stream_index] : -1;
    if (slot >= 0) {
      TrackDescription& track = movie.tracks[size_t(slot)];
      AVRational base = format->streams[packet->stream_index]->time_base;
      // A packet without a decode stamp follows its predecessor.
      int64_t previous = track.samples.empty() ? 0 : track.samples.back().decodeTime;
      int64_t step =
          track.samples.empty() ? 0 : std::max<int64_t>(packet->duration, track.samples.back().duration);
      // The stamps are the file's: their sums and products stop at the ends of the range.
      const auto inMedia = [&](int64_t time) { return saturatedTime(__int128(time) * base.num); };
      int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts
                      : track.samples.empty()       ? packet->pts
                                                    : addTimes(previous / std::max(base.num, 1), step);
      Sample sample;
      sample.size = uint32_t(packet->size);
      sample.decodeTime = stamp == AV_NOPTS_VALUE ? previous : std::max(inMedia(stamp), previous);
      if (packet->pts != AV_NOPTS_VALUE && stamp != AV_NOPTS_VALUE)
        sample.compositionOffset = int32_t(std::clamp<int64_t>(
            saturatedTime(__int128(inMedia(packet->pts)) - sample.decodeTime), INT32_MIN, INT32_MAX));
      sample.duration = uint32_t(std::clamp<int64_t>(inMedia(packet->duration), 0, UINT32_MAX));
      sample.sync = packet->flags & AV_PKT_FLAG_KEY;
      // Past the table budget the movie is refused rather than cut short.
      if (!entries.take(1) || !placer.place(size_t(slot), track, *packet, ordinal, sample)) {
        error = kMemFullErr;
      } else {
        track.samples.push_back(sample);
        unknownPresentation[size_t(slot)].push_back(packet->pts == AV_NOPTS_VALUE);
      }
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  if (error == kMemFullErr) return std::nullopt;

  int64_t first = INT64_MAX;
  for (auto& track : movie.tracks)
    if (!track.samples.empty()) first = std::min(first, track.samples.front().decodeTime);
  for (size_t slot = 0; slot < movie.tracks.size(); ++slot) {
    TrackDescription& track = movie.tracks[slot];
    // Start the media at 0, as our tables do.
    for (auto& sample : track.samples) sample.decodeTime = saturatedTime(__int128(sample.decodeTime) - first);
    finishTimes(track);
    if (track.width > 0) inferPresentationTimes(track, unknownPresentation[slot]);
    track.duration = rescaleTime(track.mediaDuration, kMovieScale, track.mediaTimeScale);
    // Reordered frames are shown from the first display time on, as an edit list says it in files.
    int64_t firstShown = INT64_MAX;
    for (auto& sample : track.samples)
      firstShown = std::min(firstShown, addTimes(sample.decodeTime, sample.compositionOffset));
    if (!track.samples.empty() && firstShown > 0) track.edits = {{track.duration, firstShown, kFixed1}};
    movie.duration = std::max(movie.duration, track.duration);
  }
  placer.finish(movie);
  error = kNoErr;
  return movie;
}

}  // namespace qt

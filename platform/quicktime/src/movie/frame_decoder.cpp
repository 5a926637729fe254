#include "quicktime/frame_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "avformat_movie.h"
#include "avio_source.h"
#include "description_parameters.h"
#include "picture_conversion.h"
#include "quicktime/movie.h"
#include "quicktime/picture.h"
#include "quicktime/region.h"
#include "quicktime/time_math.h"

namespace qt {

// Frames come out of the decoder in display order, some packets after their own (B-frames wait
// for the frame after them). Playing forward therefore keeps feeding where the last call stopped and
// takes the frames the decoder still holds; only a jump back, or past the next key frame, starts
// again from a key frame. Samples of another sample description go to a decoder opened for it.
struct FrameDecoder::State {
  Movie* movie = nullptr;
  Track* track = nullptr;
  AVCodecContext* context = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* scratch = nullptr;
  AVPacket* packet = nullptr;
  uint32_t description = 0;  // the sample description `context` decodes (null context: none can)
  long lastFed = -1;         // index of the last sample sent to the decoder; -1: nothing since a restart
  bool drained = false;      // the end of the samples was sent: only frames still held remain
  long frameSample = -1;     // sample whose picture `frame` holds
  int64_t framePts = 0;      // its presentation time
  long restarts = 0;
  ~State() {
    avcodec_free_context(&context);
    av_frame_free(&frame);
    av_frame_free(&scratch);
    av_packet_free(&packet);
  }

  const std::vector<Sample>& samples() const { return track->description().samples; }
  static int64_t presentationTime(const Sample& sample) {
    return addTimes(sample.decodeTime, sample.compositionOffset);
  }

  // Decodes the samples of `index` from now on: a new decoder, nothing fed, no picture held.
  void useDescription(uint32_t index) {
    avcodec_free_context(&context);
    context = openTrackDecoder(*movie, *track, index);
    description = index;
    lastFed = -1;
    drained = false;
    frameSample = -1;
  }

  // Empties the decoder so that decoding can begin again at sample `first`.
  void restartAt(long first) {
    if (lastFed >= 0 || drained) {
      avcodec_flush_buffers(context);
      ++restarts;
    }
    lastFed = first - 1;
    drained = false;
  }

  // Takes frames out until the one shown at `wantedPts`; earlier ones are passed over.
  bool receive(long target, int64_t wantedPts) {
    while (avcodec_receive_frame(context, scratch) == 0) {
      const int64_t pts =
          scratch->best_effort_timestamp != AV_NOPTS_VALUE ? scratch->best_effort_timestamp : scratch->pts;
      if (pts == wantedPts || scratch->pts == wantedPts) {
        av_frame_unref(frame);
        av_frame_move_ref(frame, scratch);
        frameSample = target;
        framePts = wantedPts;
        return true;
      }
      av_frame_unref(scratch);
    }
    return false;
  }

  // Sends the next sample (or the end of the samples of this description); false when it cannot be read.
  bool feedNext(const ByteSource& source) {
    const long index = lastFed + 1;
    if (index >= long(samples().size()) || samples()[size_t(index)].descriptionIndex != description) {
      avcodec_send_packet(context, nullptr);
      drained = true;
      return true;
    }
    const Sample& sample = samples()[size_t(index)];
    if (av_new_packet(packet, int(sample.size)) < 0) return false;
    if (!source.read(sample.offset, packet->data, sample.size)) {
      av_packet_unref(packet);
      return false;
    }
    packet->dts = sample.decodeTime;
    packet->pts = presentationTime(sample);
    packet->duration = sample.duration;
    if (sample.sync) packet->flags |= AV_PKT_FLAG_KEY;
    avcodec_send_packet(context, packet);  // a refused packet is a broken one: decoding goes on
    av_packet_unref(packet);
    lastFed = index;
    return true;
  }

  // Decodes on from where the decoder stands until the picture of `target` comes out.
  bool decodeUntil(long target, const ByteSource& source) {
    const int64_t wantedPts = presentationTime(samples()[size_t(target)]);
    if (receive(target, wantedPts)) return true;
    while (!drained) {
      if (!feedNext(source)) {
        restartAt(0);
        lastFed = -1;
        return false;
      }
      if (receive(target, wantedPts)) return true;
      if (lastFed > target + 32) break;  // the picture never came out
    }
    return false;
  }
};

namespace {

// The parameters of the stream that track `trackId` was made of (its index + 1).
AVCodecParameters* codecParametersForTrack(const ByteSource& file, uint32_t trackId) {
  AVFormatContext* format = nullptr;
  if (openSourceInput(&format, file) < 0) return nullptr;
  // Containers without a header (MPEG) make their streams only while reading.
  if (avformat_find_stream_info(format, nullptr) < 0) {
    closeSourceInput(&format);
    return nullptr;
  }
  AVCodecParameters* found = nullptr;
  for (unsigned i = 0; i < format->nb_streams && !found; ++i) {
    AVStream* stream = format->streams[i];
    if (i + 1 != trackId) continue;
    found = avcodec_parameters_alloc();
    if (found) avcodec_parameters_copy(found, stream->codecpar);
  }
  closeSourceInput(&format);
  return found;
}

// A movie of our own reader is described by its sample descriptions, each read alone: libavformat
// never reads the whole movie for them (its index of every sample, an edit list expanded edit by
// edit). Other containers by libavformat's stream; a track of those has one description.
AVCodecParameters* codecParametersOf(Movie& movie, Track& track, uint32_t description = 1) {
  if (movie.description().fromAtoms) return descriptionParameters(track.description(), description);
  const ByteSource* file = description <= 1 ? movie.fileSourceFor(track.description()) : nullptr;
  return file ? codecParametersForTrack(*file, track.id()) : nullptr;
}

// The codec as the file names it: its four-character code, else FFmpeg's name for it.
std::string codecName(const Track& track, uint32_t description, const AVCodecParameters& parameters) {
  const auto& descriptions = track.description().descriptions;
  const OSType format = description >= 1 && description <= descriptions.size()
                            ? descriptions[description - 1].dataFormat
                            : OSType(0);
  if (!format) return avcodec_get_name(parameters.codec_id);
  std::string code = fourCCText(format);
  for (char& c : code)
    if (c < 0x20 || c > 0x7E) c = '?';
  return "'" + code + "'";
}

// A movie played blank or silent says so: one line for each file, track and codec that no installed
// decoder reads, however often the movie is opened.
void reportMissingDecoder(Movie& movie, Track& track, const std::string& codec) {
  static std::mutex lock;
  static std::set<std::tuple<std::string, uint32_t, std::string>> reported;
  const std::lock_guard<std::mutex> hold(lock);
  if (!reported.emplace(movie.path(), track.id(), codec).second) return;
  std::fprintf(stderr, "qtml: %s: track %d: no installed decoder reads its codec %s; its %s is left out\n",
               movie.path().c_str(), track.index(), codec.c_str(),
               track.mediaType() == kSoundMedia ? "sound" : "picture");
}

}  // namespace

std::string missingDecoderOf(Movie& movie, Track& track) {
  const OSType type = track.mediaType();
  if (type != kVideoMedia && type != kMpegMedia && type != kSoundMedia) return {};
  AVCodecParameters* parameters = codecParametersOf(movie, track);
  if (!parameters) return {};
  const std::string missing =
      avcodec_find_decoder(parameters->codec_id) ? "" : codecName(track, 1, *parameters);
  avcodec_parameters_free(&parameters);
  return missing;
}

AVCodecContext* openTrackDecoder(Movie& movie, Track& track, uint32_t description, bool* uncompressed) {
  AVCodecParameters* parameters = codecParametersOf(movie, track, description);
  if (!parameters) return nullptr;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (!codec) reportMissingDecoder(movie, track, codecName(track, description, *parameters));
  AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
  const bool ok = context && avcodec_parameters_to_context(context, parameters) >= 0;
  // A picture is never larger than one the movie layer would hold.
  if (ok) context->max_pixels = kMaxPicturePixels;
  if (uncompressed) *uncompressed = av_get_bits_per_sample(parameters->codec_id) > 0;
  avcodec_parameters_free(&parameters);
  if (!ok || avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    return nullptr;
  }
  return context;
}

FrameDecoder::FrameDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
FrameDecoder::~FrameDecoder() = default;

std::unique_ptr<FrameDecoder> FrameDecoder::create(Movie& movie, Track& track) {
  auto state = std::make_unique<State>();
  state->movie = &movie;
  state->track = &track;
  const auto& samples = track.description().samples;
  state->useDescription(samples.empty() ? 1 : samples.front().descriptionIndex);
  // A track of several descriptions may still decode the others.
  if (!state->context && track.description().descriptions.size() <= 1) return nullptr;
  state->frame = av_frame_alloc();
  state->scratch = av_frame_alloc();
  state->packet = av_packet_alloc();
  if (!state->frame || !state->scratch || !state->packet) return nullptr;
  return std::unique_ptr<FrameDecoder>(new FrameDecoder(std::move(state)));
}

const AVFrame* FrameDecoder::frameAt(TimeValue mediaTime) {
  State& s = *state_;
  const auto& samples = s.samples();
  long target = s.track->media().sampleAt(mediaTime);
  if (target < 0) return nullptr;
  if (target == s.frameSample) return s.frame;
  const uint32_t description = samples[size_t(target)].descriptionIndex;
  if (description != s.description) s.useDescription(description);
  if (!s.context) return nullptr;  // a part no decoder here reads shows no picture
  const ByteSource* source = s.movie->dataSourceFor(s.track->description());
  if (!source) return nullptr;
  // Decoding starts at a key frame shown no later than the target: B-frames that follow a key frame
  // but are shown before it (an open GOP, as MPEG writes them) need the frames before that key frame.
  // It never starts in the part of another description.
  long partStart = target;
  while (partStart > 0 && samples[size_t(partStart - 1)].descriptionIndex == description) --partStart;
  const int64_t shown = State::presentationTime(samples[size_t(target)]);
  long sync = target;
  while (sync > partStart &&
         !(samples[size_t(sync)].sync && State::presentationTime(samples[size_t(sync)]) <= shown))
    --sync;
  const bool forward = s.frameSample < 0 || shown > s.framePts;
  const bool goOn = (s.lastFed >= 0 || s.drained) && forward && sync <= s.lastFed + 1;
  if (!goOn) s.restartAt(sync);
  if (s.decodeUntil(target, *source)) return s.frame;
  // Going on missed the picture (a stream that drops frames after a jump): try once from its key frame.
  if (goOn) {
    s.restartAt(sync);
    if (s.decodeUntil(target, *source)) return s.frame;
  }
  return nullptr;
}

std::pair<int, int> FrameDecoder::largestPictureSize(Movie& movie, Track& track) {
  FrameDecoder* decoder = movie.decoderFor(track);
  const auto& samples = track.description().samples;
  std::pair<int, int> largest{0, 0};
  // The first picture of each part: a track joined from clips of other sizes holds one per description.
  for (size_t i = 0; decoder && i < samples.size(); ++i) {
    if (i > 0 && samples[i].descriptionIndex == samples[i - 1].descriptionIndex) continue;
    const AVFrame* frame = decoder->frameAt(State::presentationTime(samples[i]));
    if (frame && (long long)frame->width * frame->height > (long long)largest.first * largest.second)
      largest = {frame->width, frame->height};
  }
  return largest;
}

long FrameDecoder::restarts() const {
  return state_->restarts;
}

bool FrameDecoder::draw(const AVFrame& frame, const PixelTarget& target, const Rect& dest,
                        const Region* clip) {
  if (!target.valid() || emptyRect(&dest) || frame.width <= 0 || frame.height <= 0) return false;
  // The scaled picture is made whole before the visible part is copied: its size is bounded too.
  if ((long long)rectWidth(dest) * rectHeight(dest) > kMaxPicturePixels) {
    setMoviesError(kMemFullErr);
    return false;
  }
  // One conversion per thread, its scaler and rows kept while the sizes and formats stay (playback).
  static thread_local PictureConversion scaled;
  if (!scaled.convert(frame, rectWidth(dest), rectHeight(dest), target.depth)) return false;
  const int bytesPerPixel = target.depth / 8;
  const Rect whole{0, 0, int16_t(target.height), int16_t(target.width)};
  const Rect visible = commonRect(dest, whole);
  // Copy what falls inside the target (and the clip), a run of pixels at a time.
  const auto copyRun = [&](int y, int left, int right) {
    left = std::max(left, int(visible.left)), right = std::min(right, int(visible.right));
    if (left >= right) return;
    const uint8_t* from = scaled.row(y - dest.top);
    uint8_t* to = target.base + std::ptrdiff_t(y) * target.rowBytes;  // rows may run bottom-up
    std::copy_n(from + (left - dest.left) * bytesPerPixel, (right - left) * bytesPerPixel,
                to + left * bytesPerPixel);
  };
  if (!clip) {
    for (int y = visible.top; y < visible.bottom; ++y) copyRun(y, visible.left, visible.right);
    return true;
  }
  for (const Region::Band& band : clip->bands())
    for (int y = std::max(band.top, int(visible.top)); y < std::min(band.bottom, int(visible.bottom)); ++y)
      for (const Region::Span& span : band.spans) copyRun(y, span.left, span.right);
  return true;
}

}  // namespace qt

#include "movie_sound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/devices.h"
#include "audio/mixer.h"
#include "quicktime/frame_decoder.h"

namespace qt {
namespace {

constexpr int kLeadMs = 250;              // how far ahead of the movie sound is queued
constexpr size_t kMaxRunBytes = 1 << 16;  // uncompressed samples read together
// Compressed packets decoded before the one under the start time: codecs such as AAC overlap each
// packet with the one before, so the first packet heard needs its predecessor (its "priming").
constexpr long kPrerollPackets = 1;

// The movie's volume as the mixer's level: 256 is full level, 128 half the amplitude (-6 dB); the
// sound is not made louder than it is.
double mixLevel(int volume) {
  return std::clamp(volume, 0, 256) / 256.0;
}

}  // namespace

struct MovieSound::State {
  Movie* movie = nullptr;
  Track* track = nullptr;
  AVCodecContext* context = nullptr;
  uint32_t description = 0;  // the sample description `context` decodes (null context: none can)
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // Converts decoded frames into the channel's format; made again whenever the frames' channel
  // layout, sample format or rate changes (joined material, a broadcast's 5.1 and 2.0 parts).
  SwrContext* resampler = nullptr;
  AVChannelLayout resampledLayout{};
  int resampledFormat = -1;
  int resampledRate = 0;
  // Opened in the first frame's rate and channels (two at most); later parts are converted to it,
  // so the sound queued ahead of a change plays on.
  std::shared_ptr<audio::Channel> channel;
  bool uncompressed = false;  // one tiny sample per sound frame: read runs of them at once
  // Media time of silence owed to the channel before its next sound (a part that cannot be
  // decoded, heard before the channel was made).
  TimeValue owedSilence = 0;
  int64_t silenceFrames = 0;  // frames of silence written for `owedSilence` so far
  long nextSample = -1;       // -1: stopped
  TimeValue fedUntil = 0;     // media time where the queued sound ends
  TimeValue lastNow = 0;      // media time of the last play call
  TimeValue startAt = 0;      // decoded sound before this media time is not played
  int volume = -1;            // the movie's volume the channel plays at
  ~State() {
    if (channel) channel->clear();
    swr_free(&resampler);
    av_channel_layout_uninit(&resampledLayout);
    avcodec_free_context(&context);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
};

MovieSound::MovieSound(std::unique_ptr<State> state) : state_(std::move(state)) {}
MovieSound::~MovieSound() = default;

Track& MovieSound::track() const {
  return *state_->track;
}

std::unique_ptr<MovieSound> MovieSound::create(Movie& movie, Track& track) {
  if (track.mediaType() != kSoundMedia || track.media().sampleCount() == 0) return nullptr;
  auto state = std::make_unique<State>();
  state->movie = &movie;
  state->track = &track;
  state->frame = av_frame_alloc();
  state->packet = av_packet_alloc();
  if (!state->frame || !state->packet) return nullptr;
  std::unique_ptr<MovieSound> sound(new MovieSound(std::move(state)));
  // A track of several descriptions may still decode the others.
  const bool opened = sound->useDescription(track.description().samples.front().descriptionIndex);
  return opened || track.description().descriptions.size() > 1 ? std::move(sound) : nullptr;
}

// Decodes the samples of `index` from now on: what the decoder before still holds is played first,
// then a decoder opened for this description; false when none reads it.
bool MovieSound::useDescription(uint32_t index) {
  State& s = *state_;
  if (index == s.description) return s.context != nullptr;
  if (s.context && s.nextSample >= 0 && avcodec_send_packet(s.context, nullptr) >= 0) writeFrames();
  avcodec_free_context(&s.context);
  s.description = index;
  s.context = openTrackDecoder(*s.movie, *s.track, index, &s.uncompressed);
  if (!s.context) return false;
  // A codec that drops its own priming (Opus's pre-skip) moves the frame's time past what it
  // dropped: the sound before the movie's start time is then not dropped a second time.
  s.context->pkt_timebase = AVRational{1, int(s.track->media().timeScale())};
  return true;
}

void MovieSound::stop() {
  State& s = *state_;
  if (s.nextSample < 0) return;
  s.nextSample = -1;
  if (s.channel) s.channel->clear();
  if (s.context) avcodec_flush_buffers(s.context);
  swr_free(&s.resampler);  // what it holds belongs to the sound dropped
  s.owedSilence = 0;
  s.silenceFrames = 0;
}

void MovieSound::restart(TimeValue mediaTime) {
  stop();
  State& s = *state_;
  const auto& samples = s.track->description().samples;
  const long under = std::max(0L, s.track->media().sampleAt(mediaTime));
  const uint32_t description = samples[size_t(under)].descriptionIndex;
  const bool decodable = useDescription(description);
  // Priming comes from the packets before in the same part only.
  long first = under;
  while (decodable && !s.uncompressed && first > 0 && under - first < kPrerollPackets &&
         samples[size_t(first - 1)].descriptionIndex == description)
    --first;
  s.nextSample = first;
  s.fedUntil = s.track->description().samples[size_t(s.nextSample)].decodeTime;
  s.startAt = mediaTime;
}

void MovieSound::play(TimeValue now) {
  State& s = *state_;
  const TimeValue mediaNow = s.track->trackTimeToMediaTime(now);
  if (mediaNow < 0) return stop();
  const TimeValue lead = TimeValue(s.track->media().timeScale()) * kLeadMs / 1000;
  // The first call, a jump back, or a jump or stall past what was queued: start over at the movie's time.
  if (s.nextSample < 0 || mediaNow < s.lastNow || mediaNow > s.fedUntil) restart(mediaNow);
  s.lastNow = mediaNow;
  followVolume();
  while (s.fedUntil < mediaNow + lead && feedRun(mediaNow + lead)) {
  }
}

// Decodes the next sample, or run of uncompressed samples reaching no further than `until`, into the
// channel; false at the end.
bool MovieSound::feedRun(TimeValue until) {
  State& s = *state_;
  const auto& samples = s.track->description().samples;
  if (s.nextSample < 0 || size_t(s.nextSample) >= samples.size()) return false;
  size_t first = size_t(s.nextSample), end = first + 1;
  const uint32_t description = samples[first].descriptionIndex;
  if (!useDescription(description)) {
    // A part no decoder here reads is as long a silence: the parts after it keep their time.
    while (end < samples.size() && samples[end].descriptionIndex == description &&
           samples[end].decodeTime < until)
      ++end;
    const TimeValue from = std::max<TimeValue>(samples[first].decodeTime, s.startAt);
    const TimeValue to = samples[end - 1].decodeTime + samples[end - 1].duration;
    if (to > from) writeSilence(to - from);
    s.nextSample = long(end);
    s.fedUntil = to;
    return true;
  }
  uint64_t bytes = samples[first].size;
  while (s.uncompressed && end < samples.size() && samples[end].descriptionIndex == description &&
         samples[end].decodeTime < until &&
         samples[end].offset == samples[end - 1].offset + samples[end - 1].size &&
         bytes + samples[end].size <= kMaxRunBytes)
    bytes += samples[end++].size;
  const ByteSource* source = s.movie->dataSourceFor(s.track->description());
  if (!source || av_new_packet(s.packet, int(bytes)) < 0) return false;
  const bool read = source->read(samples[first].offset, s.packet->data, size_t(bytes));
  s.packet->pts = samples[first].decodeTime;
  if (read && avcodec_send_packet(s.context, s.packet) >= 0) writeFrames();
  av_packet_unref(s.packet);
  s.nextSample = long(end);
  s.fedUntil = samples[end - 1].decodeTime + samples[end - 1].duration;
  return true;  // an undecodable sample is silence, not the end
}

// The volume is the mixer's to apply, as the sound plays: a change is heard at once, not after the
// sound queued ahead.
void MovieSound::followVolume() {
  State& s = *state_;
  if (!s.channel || s.volume == s.movie->volume()) return;
  s.volume = s.movie->volume();
  s.channel->setVolume(mixLevel(s.volume), mixLevel(s.volume));
}

void MovieSound::writeFrames() {
  State& s = *state_;
  while (avcodec_receive_frame(s.context, s.frame) == 0) {
    const AVFrame& frame = *s.frame;
    if (followFormat()) {
      // Sound before the start time (a codec's priming, the part of a packet before the movie's
      // time) is decoded but not played.
      int skip = 0;
      if (frame.pts != AV_NOPTS_VALUE && frame.pts < s.startAt)
        skip = int(std::min<int64_t>(frame.nb_samples, av_rescale(s.startAt - frame.pts, frame.sample_rate,
                                                                  s.track->media().timeScale())));
      const auto format = AVSampleFormat(frame.format);
      const bool planar = av_sample_fmt_is_planar(format);
      const int channels = frame.ch_layout.nb_channels;
      const size_t skipBytes =
          size_t(skip) * size_t(av_get_bytes_per_sample(format)) * size_t(planar ? 1 : channels);
      std::vector<const uint8_t*> planes(size_t(planar ? channels : 1));
      for (size_t p = 0; p < planes.size(); ++p) planes[p] = frame.extended_data[p] + skipBytes;
      convertAndWrite(planes.data(), frame.nb_samples - skip);
    }
    av_frame_unref(s.frame);
  }
}

// Owes `mediaTime` of silence to the channel, written at once when it is there: after what the
// resampler still holds of the sound before.
void MovieSound::writeSilence(TimeValue mediaTime) {
  State& s = *state_;
  s.owedSilence += mediaTime;
  if (!s.channel) return;
  endConversion();
  const audio::WaveFormat& format = s.channel->format();
  // Counted from the first silence owed, so the rounding of many short parts does not add up.
  const int64_t frames = av_rescale(s.owedSilence, format.sampleRate, s.track->media().timeScale());
  if (frames > s.silenceFrames) {
    const std::vector<uint8_t> zeros(size_t(frames - s.silenceFrames) * size_t(format.blockAlign()), 0);
    s.channel->write(std::span(zeros.data(), zeros.size()));
  }
  s.silenceFrames = frames;
}

// Plays what the resampler still holds and lets it go: the next frame makes another.
void MovieSound::endConversion() {
  State& s = *state_;
  convertAndWrite(nullptr, 0);
  swr_free(&s.resampler);
  av_channel_layout_uninit(&s.resampledLayout);
}

// Makes the channel at the first frame, and the resampler again when the frame's layout, sample
// format or rate is not the one it converts; false when the frame cannot be played.
bool MovieSound::followFormat() {
  State& s = *state_;
  AVFrame& frame = *s.frame;  // libswresample takes the layout without const
  if (frame.ch_layout.nb_channels <= 0 || frame.sample_rate <= 0) return false;
  if (s.resampler && frame.format == s.resampledFormat && frame.sample_rate == s.resampledRate &&
      av_channel_layout_compare(&frame.ch_layout, &s.resampledLayout) == 0)
    return true;
  endConversion();  // the end of the part before, which the resampler still holds
  if (!s.channel) {
    s.channel = audio::Mixer::instance().openChannel(
        audio::defaultOutputDevice().id,
        audio::WaveFormat{frame.sample_rate, 16, std::min(2, frame.ch_layout.nb_channels)});
    s.volume = -1;
    followVolume();
    writeSilence(0);  // what a part before, heard as silence, owes
  }
  const audio::WaveFormat& to = s.channel->format();
  AVChannelLayout out{};
  av_channel_layout_default(&out, to.channels);
  bool made = swr_alloc_set_opts2(&s.resampler, &out, AV_SAMPLE_FMT_S16, to.sampleRate, &frame.ch_layout,
                                  AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr) >= 0;
  av_channel_layout_uninit(&out);
  // A mono part of a stereo sound plays at full level on both sides, as a mono sound does.
  const double bothSides[2] = {1.0, 1.0};
  if (made && frame.ch_layout.nb_channels == 1 && to.channels == 2)
    made = swr_set_matrix(s.resampler, bothSides, 1) >= 0;
  if (!made || swr_init(s.resampler) < 0 ||
      av_channel_layout_copy(&s.resampledLayout, &frame.ch_layout) < 0) {
    swr_free(&s.resampler);
    return false;
  }
  s.resampledFormat = frame.format;
  s.resampledRate = frame.sample_rate;
  return true;
}

// Converts `samples` frames of input (none: what the resampler holds) into the channel.
void MovieSound::convertAndWrite(const uint8_t* const* planes, int samples) {
  State& s = *state_;
  if (!s.resampler || !s.channel) return;
  const int blockAlign = s.channel->format().blockAlign();
  const int capacity = swr_get_out_samples(s.resampler, samples);
  if (capacity <= 0) return;
  std::vector<uint8_t> out(size_t(capacity) * size_t(blockAlign));
  uint8_t* outPlanes[1] = {out.data()};
  const int converted = swr_convert(s.resampler, outPlanes, capacity, const_cast<const uint8_t**>(planes),
                                    planes ? samples : 0);
  if (converted > 0) s.channel->write(std::span(out.data(), size_t(converted) * size_t(blockAlign)));
}

}  // namespace qt

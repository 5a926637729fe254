#include "movie_sound.h"

extern "C" {
#include <libavcodec/avcodec.h>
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
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwrContext* resampler = nullptr;
  std::shared_ptr<audio::Channel> channel;
  bool uncompressed = false;  // one tiny sample per sound frame: read runs of them at once
  long nextSample = -1;       // -1: stopped
  TimeValue fedUntil = 0;     // media time where the queued sound ends
  TimeValue lastNow = 0;      // media time of the last play call
  TimeValue startAt = 0;      // decoded sound before this media time is not played
  int volume = -1;            // the movie's volume the channel plays at
  ~State() {
    if (channel) channel->clear();
    swr_free(&resampler);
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
  state->context = openTrackDecoder(movie, track, &state->uncompressed);
  if (!state->context) return nullptr;
  // A codec that drops its own priming (Opus's pre-skip) moves the frame's time past what it
  // dropped: the sound before the movie's start time is then not dropped a second time.
  state->context->pkt_timebase = AVRational{1, int(track.media().timeScale())};
  state->frame = av_frame_alloc();
  state->packet = av_packet_alloc();
  if (!state->frame || !state->packet) return nullptr;
  state->movie = &movie;
  state->track = &track;
  return std::unique_ptr<MovieSound>(new MovieSound(std::move(state)));
}

void MovieSound::stop() {
  State& s = *state_;
  if (s.nextSample < 0) return;
  s.nextSample = -1;
  if (s.channel) s.channel->clear();
  avcodec_flush_buffers(s.context);
}

void MovieSound::restart(TimeValue mediaTime) {
  stop();
  State& s = *state_;
  const long under = std::max(0L, s.track->media().sampleAt(mediaTime));
  s.nextSample = s.uncompressed ? under : std::max(0L, under - kPrerollPackets);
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
  uint64_t bytes = samples[first].size;
  while (s.uncompressed && end < samples.size() && samples[end].decodeTime < until &&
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
    const int channels = std::min(2, s.frame->ch_layout.nb_channels);
    if (!s.resampler && channels > 0) {
      AVChannelLayout out{};
      av_channel_layout_default(&out, channels);
      if (swr_alloc_set_opts2(&s.resampler, &out, AV_SAMPLE_FMT_S16, s.frame->sample_rate,
                              &s.frame->ch_layout, AVSampleFormat(s.frame->format), s.frame->sample_rate, 0,
                              nullptr) < 0 ||
          swr_init(s.resampler) < 0)
        swr_free(&s.resampler);
      av_channel_layout_uninit(&out);
      if (s.resampler) {
        s.channel = audio::Mixer::instance().openChannel(
            audio::defaultOutputDevice().id, audio::WaveFormat{s.frame->sample_rate, 16, channels});
        s.volume = -1;
        followVolume();
      }
    }
    if (!s.resampler || !s.channel) continue;
    // Sound before the start time (a codec's priming, the part of a packet before the movie's time)
    // is decoded but not played.
    int skip = 0;
    if (s.frame->pts != AV_NOPTS_VALUE && s.frame->pts < s.startAt)
      skip = int(std::min<int64_t>(
          s.frame->nb_samples,
          av_rescale(s.startAt - s.frame->pts, s.frame->sample_rate, s.track->media().timeScale())));
    const int blockAlign = s.channel->format().blockAlign();
    const int capacity = swr_get_out_samples(s.resampler, s.frame->nb_samples);
    std::vector<uint8_t> out(size_t(std::max(capacity, 0)) * size_t(blockAlign));
    uint8_t* planes[1] = {out.data()};
    const int converted =
        swr_convert(s.resampler, planes, capacity, const_cast<const uint8_t**>(s.frame->extended_data),
                    s.frame->nb_samples);
    if (converted > skip) {
      uint8_t* from = out.data() + size_t(skip) * size_t(blockAlign);
      const size_t bytes = size_t(converted - skip) * size_t(blockAlign);
      s.channel->write(std::span(from, bytes));
    }
    av_frame_unref(s.frame);
  }
}

}  // namespace qt

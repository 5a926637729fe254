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
#include "edit_spans.h"
#include "quicktime/frame_decoder.h"
#include "quicktime/time_math.h"

namespace qt {
namespace {

constexpr int kLeadMs = 250;              // how far ahead of the movie sound is queued
constexpr size_t kMaxRunBytes = 1 << 16;  // uncompressed samples read together
// Compressed packets decoded before the one under the start time: codecs such as AAC overlap each
// packet with the one before, so the first packet heard needs its predecessor (its "priming").
constexpr long kPrerollPackets = 1;
// Sound that lands this close to where the sound before it ends follows it as it is: the rounding of
// sample times and of the resampler's delay is no gap and no overlap.
constexpr int kSlackMs = 2;

// The movie's volume as the mixer's level: 256 is full level, 128 half the amplitude (-6 dB); the
// sound is not made louder than it is.
double mixLevel(int volume) {
  return std::clamp(volume, 0, 256) / 256.0;
}

// `value` in units of 1/`from` as units of 1/`to`, rounded to the nearest; a result past the 64-bit
// range stops at its end (the times come from the file).
int64_t rescaleRounded(__int128 value, int64_t to, int64_t from) {
  if (from <= 0) return 0;
  const __int128 scaled = value * to;
  const __int128 half = from / 2;
  return saturatedTime(scaled >= 0 ? (scaled + half) / from : (scaled - half) / from);
}

int64_t difference(int64_t a, int64_t b) {
  return saturatedTime(__int128(a) - b);
}

// The edits from `first` on that go on with the media where the edit before ends, as one stretch:
// the sound plays through them as one stream, without starting its decoder again at each.
EditSpan runOfEdits(const std::vector<EditSpan>& spans, size_t first, size_t& after) {
  EditSpan run = spans[first];
  after = first + 1;
  while (!run.empty() && after < spans.size() && spans[after].start == run.end &&
         spans[after].mediaStart == run.mediaEnd) {
    run.end = spans[after].end;
    run.mediaEnd = spans[after++].mediaEnd;
  }
  return run;
}

}  // namespace

struct MovieSound::State {
  Movie* movie = nullptr;
  Track* track = nullptr;
  AVCodecContext* context = nullptr;
  uint32_t description = 0;  // the sample description `context` decodes (null context: none can)
  bool drained = true;       // the decoder holds nothing of the packets sent to it
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // Converts decoded frames into the channel's format; made again whenever the frames' channel
  // layout, sample format or rate changes (joined material, a broadcast's 5.1 and 2.0 parts).
  SwrContext* resampler = nullptr;
  AVChannelLayout resampledLayout{};
  int resampledFormat = -1;
  int resampledRate = 0;
  // Opened in the first frame's rate and channels (two at most), or in the mix's format when
  // silence comes first; later parts are converted to it, so the sound queued ahead of a change
  // plays on.
  std::shared_ptr<audio::Channel> channel;
  bool uncompressed = false;  // one tiny sample per sound frame: read runs of them at once
  // Where the sound stands since it (re)started at movie time `origin`: the channel's frames from
  // there on are the movie's time, sound or silence.
  bool playing = false;
  const std::vector<EditSpan>* spans = nullptr;  // the track's, which outlives the sound
  EditSpan span;               // the edits being fed (a run of them that go on with the media)
  size_t afterSpan = 0;        // the first edit after them
  bool spansDone = false;      // the last edit has been fed
  TimeValue origin = 0;        // movie time of the first frame written
  int64_t written = 0;         // frames written to the channel since
  long nextSample = 0;         // the next sample to decode
  TimeValue fedUntil = 0;      // movie time where what was fed ends
  TimeValue silenceUntil = 0;  // movie time up to which silence is owed
  TimeValue lastNow = 0;       // movie time of the last play call
  int volume = -1;             // the movie's volume the channel plays at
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

// Decodes the samples of `index` from now on, with a decoder opened for it; false when none reads
// it. What the decoder before held is the caller's to drain first.
bool MovieSound::useDescription(uint32_t index) {
  State& s = *state_;
  if (index == s.description) return s.context != nullptr;
  avcodec_free_context(&s.context);
  s.description = index;
  s.drained = true;
  s.context = openTrackDecoder(*s.movie, *s.track, index, &s.uncompressed);
  if (!s.context) return false;
  // A codec that drops its own priming (Opus's pre-skip) moves the frame's time past what it
  // dropped: the sound before the movie's start time is then not dropped a second time.
  s.context->pkt_timebase = AVRational{1, int(s.track->media().timeScale())};
  return true;
}

void MovieSound::stop() {
  State& s = *state_;
  if (!s.playing) return;
  s.playing = false;
  if (s.channel) s.channel->clear();
  if (s.context) avcodec_flush_buffers(s.context);
  s.drained = true;
  swr_free(&s.resampler);  // what it holds belongs to the sound dropped
}

// Starts the sound over at movie time `now`; it stays stopped inside an empty edit or past the end.
void MovieSound::restart(TimeValue now) {
  stop();
  State& s = *state_;
  const EditMap& map = s.track->editMap();
  s.spans = &map.spans;
  const size_t at = map.firstEndingAfter(now);
  if (at >= map.spans.size() || !map.spans[at].holds(now) || map.spans[at].empty()) return;
  s.playing = true;
  s.span = runOfEdits(map.spans, at, s.afterSpan);
  s.spansDone = false;
  s.origin = s.fedUntil = s.silenceUntil = s.lastNow = now;
  s.written = 0;
  seek(addTimes(s.span.mediaStart,
                rescaleTime(now - s.span.start, s.track->media().timeScale(), s.movie->timeScale())));
}

// Decodes from the sample under `mediaTime` on (after its priming); the decoder holds nothing.
void MovieSound::seek(TimeValue mediaTime) {
  State& s = *state_;
  const auto& samples = s.track->description().samples;
  const long under =
      long(std::partition_point(samples.begin(), samples.end(),
                                [&](const Sample& sample) {
                                  return addTimes(sample.decodeTime, sample.duration) <= mediaTime;
                                }) -
           samples.begin());
  s.nextSample = under;
  if (size_t(under) >= samples.size()) return;
  const uint32_t description = samples[size_t(under)].descriptionIndex;
  const bool decodable = useDescription(description);
  if (decodable && !s.drained) avcodec_flush_buffers(s.context);
  s.drained = true;
  // Priming comes from the packets before in the same part only.
  while (decodable && !s.uncompressed && s.nextSample > 0 && under - s.nextSample < kPrerollPackets &&
         samples[size_t(s.nextSample - 1)].descriptionIndex == description)
    --s.nextSample;
}

void MovieSound::play(TimeValue now) {
  State& s = *state_;
  // The track's sound has all been played: the channel is let go of what it holds, as at a stop.
  if (s.playing && s.spansDone && now >= s.fedUntil) return stop();
  // The first call, a jump back, or a jump or stall past what was queued: start over at the movie's time.
  if (!s.playing || now < s.lastNow || now > s.fedUntil) restart(now);
  if (!s.playing) return;
  s.lastNow = now;
  followVolume();
  const TimeValue until = addTimes(now, TimeValue(s.movie->timeScale()) * kLeadMs / 1000);
  while (s.fedUntil < until && feed(until)) {
  }
}

// Feeds the channel one step further towards movie time `until`: silence owed, the next sample or
// run of samples, or the step to the next edit; false at the end of the track.
bool MovieSound::feed(TimeValue until) {
  State& s = *state_;
  if (s.fedUntil < s.silenceUntil) {
    const TimeValue to = std::min(s.silenceUntil, until);
    silenceTo(to);
    s.fedUntil = to;
    return true;
  }
  if (s.spansDone) return false;
  const EditSpan& span = s.span;
  if (s.fedUntil >= span.end) {
    nextSpan();
    return true;
  }
  const auto& samples = s.track->description().samples;
  if (span.empty() || size_t(s.nextSample) >= samples.size() ||
      samples[size_t(s.nextSample)].decodeTime >= span.mediaEnd) {
    // Nothing more to hear in this edit (an empty edit, one that runs past the last sample).
    drainDecoder();
    s.silenceUntil = span.end;
    return true;
  }
  feedSamples(span, until);
  return true;
}

// Decodes the next sample, or run of uncompressed samples reaching no further than `until`, into the
// channel at their place in `span`.
void MovieSound::feedSamples(const EditSpan& span, TimeValue until) {
  State& s = *state_;
  const auto& samples = s.track->description().samples;
  const size_t first = size_t(s.nextSample);
  const TimeValue starts = movieTimeOf(span, std::max(samples[first].decodeTime, span.mediaStart));
  if (starts > s.fedUntil) {  // a gap in the samples is silence
    s.silenceUntil = std::min(starts, span.end);
    return;
  }
  const TimeValue mediaUntil = std::min(
      span.mediaEnd, addTimes(span.mediaStart, rescaleTime(until - span.start, s.track->media().timeScale(),
                                                           s.movie->timeScale())));
  const uint32_t description = samples[first].descriptionIndex;
  if (description != s.description) drainDecoder();
  size_t end = first + 1;
  if (!useDescription(description)) {
    // A part no decoder here reads is as long a silence: the parts after it keep their time.
    while (end < samples.size() && samples[end].descriptionIndex == description &&
           samples[end].decodeTime < mediaUntil)
      ++end;
    s.nextSample = long(end);
    s.silenceUntil = std::min(
        span.end, movieTimeOf(span, addTimes(samples[end - 1].decodeTime, samples[end - 1].duration)));
    return;
  }
  uint64_t bytes = samples[first].size;
  while (s.uncompressed && end < samples.size() && samples[end].descriptionIndex == description &&
         samples[end].decodeTime < mediaUntil &&
         samples[end].offset == samples[end - 1].offset + samples[end - 1].size &&
         bytes + samples[end].size <= kMaxRunBytes)
    bytes += samples[end++].size;
  s.nextSample = long(end);
  s.fedUntil =
      std::max(s.fedUntil, std::min(span.end, movieTimeOf(span, addTimes(samples[end - 1].decodeTime,
                                                                         samples[end - 1].duration))));
  const ByteSource* source = s.movie->dataSourceFor(s.track->description());
  if (source && av_new_packet(s.packet, int(bytes)) >= 0) {
    const bool read = source->read(samples[first].offset, s.packet->data, size_t(bytes));
    s.packet->pts = samples[first].decodeTime;
    if (read && avcodec_send_packet(s.context, s.packet) >= 0) {
      s.drained = false;
      writeFrames();
    }
    av_packet_unref(s.packet);
  }
  // Packets before this one that gave no sound (unreadable, failing to decode) are silence: the sound
  // after them keeps its time. A decoder may hold this packet's own sound back until the next.
  const TimeValue start = samples[first].decodeTime;
  if ((s.channel || movieTimeOf(span, start) > s.origin) && openChannel())
    padTo(framesAt(span, start), int64_t(s.channel->format().sampleRate) * kSlackMs / 1000);
}

// Leaves the edit being fed for the next: the decoder gives what it holds of this one first, and
// decoding starts over where the next edit's media begins (with its priming, so that an edit going
// on with the media where this one ends plays on without a seam).
void MovieSound::nextSpan() {
  State& s = *state_;
  drainDecoder();
  if (s.afterSpan >= s.spans->size()) {
    s.spansDone = true;
    return;
  }
  s.span = runOfEdits(*s.spans, s.afterSpan, s.afterSpan);
  if (!s.span.empty()) seek(s.span.mediaStart);
}

// Plays what the decoder still holds of the packets sent to it; it then takes packets again.
void MovieSound::drainDecoder() {
  State& s = *state_;
  if (!s.context || s.drained) return;
  if (avcodec_send_packet(s.context, nullptr) >= 0) writeFrames();
  avcodec_flush_buffers(s.context);
  s.drained = true;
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
    placeFrame();
    av_frame_unref(s.frame);
  }
}

// Writes the decoded frame at its place on the movie's clock: a gap before it is silence, and what
// lies before the sound already written (a codec's priming, the part of a packet before the movie's
// time) or past the end of its edit is not played.
void MovieSound::placeFrame() {
  State& s = *state_;
  const AVFrame& frame = *s.frame;
  if (s.spansDone || !followFormat()) return;
  const EditSpan& span = s.span;
  const int64_t rate = s.channel->format().sampleRate;
  const int64_t slack = rate * kSlackMs / 1000;
  int64_t at = position();
  const int64_t due = frame.pts == AV_NOPTS_VALUE ? at : framesAt(span, frame.pts);
  if (due > at + slack) {
    padTo(due, 0);
    if (!followFormat()) return;
    at = position();
  }
  const int64_t skip =
      due < at - slack
          ? std::min<int64_t>(frame.nb_samples, rescaleRounded(difference(at, due), frame.sample_rate, rate))
          : 0;
  const int64_t room =
      rescaleRounded(difference(framesAt(span.end), std::max(due, at)), frame.sample_rate, rate);
  const int64_t kept = std::min<int64_t>(frame.nb_samples - skip, room);
  if (kept <= 0) return;
  const auto format = AVSampleFormat(frame.format);
  const bool planar = av_sample_fmt_is_planar(format);
  const int channels = frame.ch_layout.nb_channels;
  const size_t skipBytes =
      size_t(skip) * size_t(av_get_bytes_per_sample(format)) * size_t(planar ? 1 : channels);
  std::vector<const uint8_t*> planes(size_t(planar ? channels : 1));
  for (size_t p = 0; p < planes.size(); ++p) planes[p] = frame.extended_data[p] + skipBytes;
  convertAndWrite(planes.data(), int(kept));
}

// Frames given to the channel since the start, with those the resampler still holds.
int64_t MovieSound::position() const {
  const State& s = *state_;
  const int64_t held =
      s.resampler && s.channel ? swr_get_delay(s.resampler, s.channel->format().sampleRate) : 0;
  return s.written + held;
}

// Where movie time `movieTime` falls in the channel's frames since the start.
int64_t MovieSound::framesAt(TimeValue movieTime) const {
  const State& s = *state_;
  return rescaleRounded(__int128(movieTime) - s.origin, s.channel->format().sampleRate, s.movie->timeScale());
}

// Where media time `mediaTime` of `span` falls in the channel's frames since the start.
int64_t MovieSound::framesAt(const EditSpan& span, TimeValue mediaTime) const {
  const State& s = *state_;
  return addTimes(framesAt(span.start),
                  rescaleRounded(__int128(mediaTime) - span.mediaStart, s.channel->format().sampleRate,
                                 s.track->media().timeScale()));
}

TimeValue MovieSound::movieTimeOf(const EditSpan& span, TimeValue mediaTime) const {
  const State& s = *state_;
  return addTimes(span.start, rescaleTime(mediaTime - span.mediaStart, s.movie->timeScale(),
                                          s.track->media().timeScale()));
}

void MovieSound::silenceTo(TimeValue movieTime) {
  if (openChannel()) padTo(framesAt(movieTime), 0);
}

// Opens the channel in `format` unless it is open; false when there is none.
bool MovieSound::openChannel(const audio::WaveFormat& format) {
  State& s = *state_;
  if (s.channel) return true;
  s.channel = audio::Mixer::instance().openChannel(audio::defaultOutputDevice().id, format);
  s.volume = -1;
  followVolume();
  return s.channel != nullptr;
}

// Writes silence up to frame `frames` since the start, when what was written falls short of it by
// more than `slack`: after what the resampler still holds of the sound before.
void MovieSound::padTo(int64_t frames, int64_t slack) {
  State& s = *state_;
  if (frames - position() <= slack) return;
  endConversion();
  const int64_t missing = frames - s.written;
  if (missing <= 0) return;
  const std::vector<uint8_t> zeros(size_t(missing) * size_t(s.channel->format().blockAlign()), 0);
  s.channel->write(std::span(zeros.data(), zeros.size()));
  s.written += missing;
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
  if (!openChannel(audio::WaveFormat{frame.sample_rate, 16, std::min(2, frame.ch_layout.nb_channels)}))
    return false;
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
  if (converted <= 0) return;
  s.channel->write(std::span(out.data(), size_t(converted) * size_t(blockAlign)));
  s.written += converted;
}

}  // namespace qt

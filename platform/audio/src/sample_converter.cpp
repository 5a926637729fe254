#include "audio/sample_converter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>

#include "swresample_library.h"

namespace audio {
namespace {

AVSampleFormat sampleFormat(const WaveFormat& f) {
  return f.bitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
}

// Formats have one or two channels.
AVChannelLayout layout(const WaveFormat& f) {
  AVChannelLayout l{};
  l.order = AV_CHANNEL_ORDER_NATIVE;
  l.nb_channels = f.channels;
  l.u.mask = f.channels == 1 ? AV_CH_LAYOUT_MONO : AV_CH_LAYOUT_STEREO;
  return l;
}

// a * b / c rounded up, for counts of frames (none negative).
int64_t scaledUp(int64_t a, int64_t b, int64_t c) {
  return (a * b + c - 1) / c;
}

}  // namespace

SampleConverter::SampleConverter(const WaveFormat& from, const WaveFormat& to, MonoToStereo spread)
    : from_(from), to_(to), spread_(spread) {}

SwrContext* SampleConverter::context() {
  if (!contextTried_) {
    contextTried_ = true;
    makeContext();
  }
  return swr_;
}

void SampleConverter::makeContext() {
  resampler_ = swresample();
  if (!resampler_) return;
  AVChannelLayout inLayout = layout(from_), outLayout = layout(to_);
  if (resampler_->allocSetOpts(&swr_, &outLayout, sampleFormat(to_), to_.sampleRate, &inLayout,
                               sampleFormat(from_), from_.sampleRate, 0, nullptr) < 0) {
    freeContext();
    return;
  }
  if (spread_ == MonoToStereo::FullLevelBothSides && from_.channels == 1 && to_.channels == 2) {
    const double bothSides[2] = {1.0, 1.0};  // one input coefficient per output channel
    if (resampler_->setMatrix(swr_, bothSides, 1) < 0) freeContext();
  }
  if (swr_ && resampler_->init(swr_) < 0) freeContext();
}

SampleConverter::~SampleConverter() {
  freeContext();
}

void SampleConverter::freeContext() {
  if (swr_) resampler_->free(&swr_);
}

std::vector<uint8_t> SampleConverter::convert(std::span<const uint8_t> input) {
  if (passThrough()) return {input.begin(), input.end()};
  if (!context()) return {};
  std::vector<uint8_t> in;
  std::span<const uint8_t> whole = input;
  if (!carry_.empty()) {
    in = std::move(carry_);
    in.insert(in.end(), input.begin(), input.end());
    whole = in;
  }
  size_t frames = whole.size() / from_.blockAlign();
  std::vector<uint8_t> rest(whole.begin() + frames * from_.blockAlign(), whole.end());
  int64_t outFrames = scaledUp(resampler_->getDelay(swr_, from_.sampleRate) + int64_t(frames), to_.sampleRate,
                               from_.sampleRate);
  std::vector<uint8_t> out(size_t(outFrames + 16) * to_.blockAlign());
  uint8_t* outPtr = out.data();
  const uint8_t* inPtr = whole.data();
  int done = resampler_->convert(swr_, &outPtr, int(outFrames + 16), frames ? &inPtr : nullptr, int(frames));
  carry_ = std::move(rest);
  out.resize(done > 0 ? size_t(done) * to_.blockAlign() : 0);
  framesIn_ += int64_t(frames);
  framesOut_ += std::max(done, 0);
  return out;
}

std::vector<uint8_t> SampleConverter::flush() {
  if (passThrough() || !swr_) return {};  // nothing converted yet: nothing held
  int64_t outFrames = resampler_->getDelay(swr_, from_.sampleRate) * to_.sampleRate / from_.sampleRate + 64;
  std::vector<uint8_t> out(size_t(outFrames) * to_.blockAlign());
  uint8_t* outPtr = out.data();
  int done = resampler_->convert(swr_, &outPtr, int(outFrames), nullptr, 0);
  out.resize(done > 0 ? size_t(done) * to_.blockAlign() : 0);
  carry_.clear();
  return out;
}

std::vector<uint8_t> SampleConverter::pushOutWithSilence() {
  if (passThrough() || !swr_) return {};
  carry_.clear();  // a partial frame is no sound
  // Once as much silence as the resampler looks ahead has gone in, all it held has come out.
  const int64_t frames = resampler_->getDelay(swr_, from_.sampleRate) + 1;
  const uint8_t silence = from_.bitsPerSample == 8 ? 0x80 : 0;
  const int64_t framesIn = framesIn_, framesOut = framesOut_;
  auto out = convert(std::vector<uint8_t>(size_t(frames) * from_.blockAlign(), silence));
  const int64_t owed = (framesIn * to_.sampleRate + from_.sampleRate / 2) / from_.sampleRate - framesOut;
  out.resize(size_t(std::clamp<int64_t>(owed, 0, int64_t(out.size() / to_.blockAlign()))) * to_.blockAlign());
  // The silence stays counted in the stream, whose next input follows it; what is cut of it is a
  // pause that the next sound's own time replaces.
  return out;
}

bool SampleConverter::holdsSamples() const {
  return swr_ && resampler_->getDelay(swr_, to_.sampleRate) > 0;
}

void SampleConverter::reset() {
  carry_.clear();
  framesIn_ = framesOut_ = 0;
  // Initialising again drops the history and whatever is buffered; the settings stay.
  if (swr_ && resampler_->init(swr_) < 0) freeContext();
}

std::vector<uint8_t> convertSamples(std::span<const uint8_t> input, const WaveFormat& from,
                                    const WaveFormat& to) {
  SampleConverter c(from, to);
  auto out = c.convert(input);
  auto tail = c.flush();
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

}  // namespace audio

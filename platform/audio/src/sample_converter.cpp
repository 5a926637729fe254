#include "audio/sample_converter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace audio {
namespace {

AVSampleFormat sampleFormat(const WaveFormat& f) {
  return f.bitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
}

AVChannelLayout layout(const WaveFormat& f) {
  AVChannelLayout l;
  av_channel_layout_default(&l, f.channels);
  return l;
}

}  // namespace

SampleConverter::SampleConverter(const WaveFormat& from, const WaveFormat& to, MonoToStereo spread)
    : from_(from), to_(to) {
  if (passThrough()) return;
  AVChannelLayout inLayout = layout(from_), outLayout = layout(to_);
  if (swr_alloc_set_opts2(&swr_, &outLayout, sampleFormat(to_), to_.sampleRate, &inLayout,
                          sampleFormat(from_), from_.sampleRate, 0, nullptr) < 0) {
    swr_free(&swr_);
    return;
  }
  if (spread == MonoToStereo::FullLevelBothSides && from_.channels == 1 && to_.channels == 2) {
    const double bothSides[2] = {1.0, 1.0};  // one input coefficient per output channel
    if (swr_set_matrix(swr_, bothSides, 1) < 0) swr_free(&swr_);
  }
  if (swr_ && swr_init(swr_) < 0) swr_free(&swr_);
}

SampleConverter::~SampleConverter() {
  swr_free(&swr_);
}

std::vector<uint8_t> SampleConverter::convert(std::span<const uint8_t> input) {
  if (passThrough()) return {input.begin(), input.end()};
  if (!swr_) return {};
  std::vector<uint8_t> in;
  std::span<const uint8_t> whole = input;
  if (!carry_.empty()) {
    in = std::move(carry_);
    in.insert(in.end(), input.begin(), input.end());
    whole = in;
  }
  size_t frames = whole.size() / from_.blockAlign();
  std::vector<uint8_t> rest(whole.begin() + frames * from_.blockAlign(), whole.end());
  int64_t outFrames = av_rescale_rnd(swr_get_delay(swr_, from_.sampleRate) + int64_t(frames), to_.sampleRate,
                                     from_.sampleRate, AV_ROUND_UP);
  std::vector<uint8_t> out(size_t(outFrames + 16) * to_.blockAlign());
  uint8_t* outPtr = out.data();
  const uint8_t* inPtr = whole.data();
  int done = swr_convert(swr_, &outPtr, int(outFrames + 16), frames ? &inPtr : nullptr, int(frames));
  carry_ = std::move(rest);
  out.resize(done > 0 ? size_t(done) * to_.blockAlign() : 0);
  return out;
}

std::vector<uint8_t> SampleConverter::flush() {
  if (passThrough() || !swr_) return {};
  int64_t outFrames = swr_get_delay(swr_, from_.sampleRate) * to_.sampleRate / from_.sampleRate + 64;
  std::vector<uint8_t> out(size_t(outFrames) * to_.blockAlign());
  uint8_t* outPtr = out.data();
  int done = swr_convert(swr_, &outPtr, int(outFrames), nullptr, 0);
  out.resize(done > 0 ? size_t(done) * to_.blockAlign() : 0);
  carry_.clear();
  return out;
}

bool SampleConverter::holdsSamples() const {
  return swr_ && swr_get_delay(swr_, to_.sampleRate) > 0;
}

void SampleConverter::reset() {
  carry_.clear();
  // Initialising again drops the history and whatever is buffered; the settings stay.
  if (swr_ && swr_init(swr_) < 0) swr_free(&swr_);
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

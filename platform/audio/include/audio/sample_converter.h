// Converting PCM samples between wave formats (rate, 8/16 bit, mono/stereo) with libswresample,
// loaded when a converter between two different formats is first given samples (a channel that
// only carries marks, as a render's speaker channel does, never loads it).
//
// Summary: a SampleConverter converts a stream of sample bytes from one WaveFormat to another,
// keeping the resampler's state between calls; flush() returns what the resampler still holds.
// When both formats are equal the bytes pass through untouched. reset() forgets what the resampler
// holds, for a stream that starts over.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/audio_format.h"

struct SwrContext;

namespace audio {

struct SwresampleApi;

// How a mono stream becomes stereo: centred at -3 dB on each side (FFmpeg's own matrix, which the
// files written so far were made with), or at full level on both sides, as a loudspeaker plays it.
enum class MonoToStereo { Centred, FullLevelBothSides };

class SampleConverter {
 public:
  SampleConverter(const WaveFormat& from, const WaveFormat& to, MonoToStereo spread = MonoToStereo::Centred);
  ~SampleConverter();
  SampleConverter(const SampleConverter&) = delete;
  SampleConverter& operator=(const SampleConverter&) = delete;

  const WaveFormat& from() const { return from_; }
  const WaveFormat& to() const { return to_; }
  bool passThrough() const { return from_ == to_; }

  // Converts whole frames of input; a trailing partial frame is kept for the next call.
  std::vector<uint8_t> convert(std::span<const uint8_t> input);
  std::vector<uint8_t> flush();
  // What flush() would give, pushed out by a few milliseconds of silence fed after it instead: the
  // stream goes on unbroken when more input follows, so a stream with pauses keeps its time. What
  // comes out is as long as the input so far calls for, none of the silence.
  std::vector<uint8_t> pushOutWithSilence();
  // True when flush() would give samples: converted input the resampler has not handed out yet.
  bool holdsSamples() const;
  void reset();

 private:
  // The resampler's context, made at the first call that needs it; null when it cannot be made.
  SwrContext* context();
  void makeContext();
  void freeContext();

  WaveFormat from_, to_;
  MonoToStereo spread_;
  bool contextTried_ = false;
  const SwresampleApi* resampler_ = nullptr;  // set once a context was asked for
  SwrContext* swr_ = nullptr;
  std::vector<uint8_t> carry_;
  // Frames of input taken and of output given since the stream began.
  int64_t framesIn_ = 0;
  int64_t framesOut_ = 0;
};

// Converts a whole buffer at once.
std::vector<uint8_t> convertSamples(std::span<const uint8_t> input, const WaveFormat& from,
                                    const WaveFormat& to);

}  // namespace audio

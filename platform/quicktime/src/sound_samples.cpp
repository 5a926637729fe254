/*
 * Converts between an integer rate and the 80-bit extended value in a sound header's
 * aiffSampleRate bytes, checks a header for a format the audio layer can play, and scales samples
 * by a gain per side. headerFormat takes the rate from the 16.16 sampleRate field first, and falls
 * back on the extended bytes only when that field's integer part is zero. scaleSamples reads
 * interleaved samples, left then right, and returns a new buffer of the same sample width.
 */
#include "sound_samples.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace qt {

namespace {

constexpr int kExtendedBias = 16383;  // the exponent of 1.0

}  // namespace

void setExtendedSampleRate(ExtSoundHeader& header, uint32_t hz) {
  std::fill(std::begin(header.aiffSampleRate), std::end(header.aiffSampleRate), uint8_t(0));
  if (hz == 0) return;
  // For 22050 Hz the highest set bit is bit 14, so the stored exponent is 16397 and the mantissa
  // is 22050 shifted left by 49, which puts its top bit at bit 63.
  const int exponent = std::bit_width(hz) - 1;
  const uint64_t mantissa = uint64_t(hz) << (63 - exponent);  // the integer bit is stored
  header.aiffSampleRate[0] = uint8_t((kExtendedBias + exponent) >> 8);
  header.aiffSampleRate[1] = uint8_t(kExtendedBias + exponent);
  for (int i = 0; i < 8; ++i) header.aiffSampleRate[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
}

uint32_t extendedSampleRate(const ExtSoundHeader& header) {
  const uint8_t* bytes = header.aiffSampleRate;
  if (bytes[0] & 0x80) return 0;  // negative
  const int exponent = ((bytes[0] << 8) | bytes[1]) - kExtendedBias;
  // Rates below 1, or at 2^32 and above, do not fit the result; the shift drops any fraction, so
  // 22050.5 Hz reads back as 22050.
  if (exponent < 0 || exponent > 31) return 0;
  uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa = mantissa << 8 | bytes[2 + i];
  return uint32_t(mantissa >> (63 - exponent));
}

std::optional<audio::WaveFormat> headerFormat(const ExtSoundHeader& header) {
  if (header.encode != kExtSH) return std::nullopt;
  if (header.sampleSize != 8 && header.sampleSize != 16) return std::nullopt;
  if (header.numChannels != 1 && header.numChannels != 2) return std::nullopt;
  int rate = int(header.sampleRate >> 16);
  // The cap comes before the cast, so a rate above INT_MAX cannot wrap to a small or negative int;
  // a capped rate is then refused by the check below.
  if (rate == 0) rate = int(std::min(extendedSampleRate(header), kHighestSampleRate + 1));
  if (rate == 0 || rate > int(kHighestSampleRate)) return std::nullopt;
  return audio::WaveFormat{rate, header.sampleSize, int(header.numChannels)};
}

std::vector<uint8_t> scaleSamples(std::span<const uint8_t> bytes, const audio::WaveFormat& format,
                                  int32_t leftVolume, int32_t rightVolume) {
  int32_t gains[2] = {leftVolume, rightVolume};
  if (format.channels == 1) gains[0] = gains[1] = (leftVolume + rightVolume) / 2;
  const int width = format.bitsPerSample / 8;
  // A trailing byte that does not fill a whole 16-bit sample is dropped.
  const size_t count = bytes.size() / width;
  std::vector<uint8_t> out(count * width);
  for (size_t i = 0; i < count; ++i) {
    const int64_t gain = gains[i % format.channels];
    if (width == 1) {
      // 8-bit samples are unsigned around 128: at half of kUnityVolume, byte 200 becomes 128 + 36
      // = 164.
      int64_t centred = (int64_t(bytes[i]) - 128) * gain / kUnityVolume;
      out[i] = uint8_t(std::clamp<int64_t>(centred, -128, 127) + 128);
    } else {
      auto sample = int16_t(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
      // Multiplying in 64 bits and clamping keeps a gain above unity from wrapping loud samples
      // round to the other sign.
      auto scaled = int16_t(std::clamp<int64_t>(sample * gain / kUnityVolume, -32768, 32767));
      std::memcpy(&out[2 * i], &scaled, 2);
    }
  }
  return out;
}

}  // namespace qt

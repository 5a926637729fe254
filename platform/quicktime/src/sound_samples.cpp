#include "sound_samples.h"

#include <algorithm>
#include <cstring>

namespace qt {

std::optional<audio::WaveFormat> headerFormat(const ExtSoundHeader& header) {
  if (header.encode != kExtSH) return std::nullopt;
  if (header.sampleSize != 8 && header.sampleSize != 16) return std::nullopt;
  if (header.numChannels != 1 && header.numChannels != 2) return std::nullopt;
  int rate = int(header.sampleRate >> 16);
  if (rate == 0) return std::nullopt;
  return audio::WaveFormat{rate, header.sampleSize, int(header.numChannels)};
}

std::vector<uint8_t> scaleSamples(std::span<const uint8_t> bytes, const audio::WaveFormat& format,
                                  int32_t leftVolume, int32_t rightVolume) {
  int32_t gains[2] = {leftVolume, rightVolume};
  if (format.channels == 1) gains[0] = gains[1] = (leftVolume + rightVolume) / 2;
  const int width = format.bitsPerSample / 8;
  const size_t count = bytes.size() / width;
  std::vector<uint8_t> out(count * width);
  for (size_t i = 0; i < count; ++i) {
    const int64_t gain = gains[i % format.channels];
    if (width == 1) {
      int64_t centred = (int64_t(bytes[i]) - 128) * gain / kUnityVolume;
      out[i] = uint8_t(std::clamp<int64_t>(centred, -128, 127) + 128);
    } else {
      auto sample = int16_t(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
      auto scaled = int16_t(std::clamp<int64_t>(sample * gain / kUnityVolume, -32768, 32767));
      std::memcpy(&out[2 * i], &scaled, 2);
    }
  }
  return out;
}

}  // namespace qt

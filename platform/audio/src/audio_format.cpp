/*
 * Translates between numbered wave format types, their names, their PCM formats and the SPSF
 * stream names. PCM types come in groups of four per rate from kFormatFirstPcm: 8-bit mono, 8-bit
 * stereo, 16-bit mono, 16-bit stereo. Stream values follow the same order from zero, so an index
 * always splits into a rate (index / 4) and a layout (index % 4).
 */
#include "audio/audio_format.h"

#include <array>

namespace audio {
namespace {

constexpr std::array<int, 9> kPcmRates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr std::array<const char*, 9> kPcmRateNames = {"8", "11", "12", "16", "22", "24", "32", "44", "48"};
constexpr std::array<const char*, 5> kLowTypes = {"Default", "No Format Assigned", "Text Format",
                                                  "Non Standard", "Extended Audio Format"};
constexpr std::array<const char*, 4> kCompressedRates = {"8", "11", "22", "44"};

std::string compressedName(const char* family, int index, bool withStereo) {
  if (!withStereo) return std::string(family) + " " + kCompressedRates[index] + " kHz Mono";
  // With stereo, each rate has a mono entry and then a stereo one: index 3 gives 11 kHz Stereo,
  // and index 4 gives 22 kHz Mono.
  return std::string(family) + " " + kCompressedRates[index / 2] + " kHz " + (index % 2 ? "Stereo" : "Mono");
}

}  // namespace

std::optional<FormatName> formatName(int type) {
  if (type < kFormatDefault || type > kFormatLast) return std::nullopt;
  // The names below the PCM range are looked up at type + 1.
  if (type < kFormatFirstPcm) return FormatName{kLowTypes[type + 1], false};
  if (type <= kFormatLastPcm) {
    int i = type - kFormatFirstPcm;
    static constexpr std::array<const char*, 4> kLayouts = {"8 Bit Mono", "8 Bit Stereo", "16 Bit Mono",
                                                            "16 Bit Stereo"};
    return FormatName{std::string(kPcmRateNames[i / 4]) + " kHz " + kLayouts[i % 4], true};
  }
  if (type == 40) return FormatName{"8 kHz 1 Bit Mono", false};
  if (type <= 48) return FormatName{compressedName("ALaw", type - 41, true), false};
  if (type <= 56) return FormatName{compressedName("uLaw", type - 49, true), false};
  if (type <= 64) return FormatName{compressedName("ADPCM", type - 57, true), false};
  return FormatName{compressedName("GSM610", type - 65, false), false};
}

std::optional<WaveFormat> pcmFormat(int type) {
  if (type < kFormatFirstPcm || type > kFormatLastPcm) return std::nullopt;
  int i = type - kFormatFirstPcm;
  // Example: i = 5 is the second rate, 11025 Hz, in layout 1, which is 8-bit stereo.
  return WaveFormat{kPcmRates[i / 4], (i % 4) >= 2 ? 16 : 8, (i % 2) ? 2 : 1};
}

int pcmFormatType(const WaveFormat& format) {
  for (int type = kFormatFirstPcm; type <= kFormatLastPcm; ++type)
    if (*pcmFormat(type) == format) return type;
  return kFormatNonStandard;
}

std::string streamFormatName(int value) {
  if (value < 0 || value >= kStreamFormatCount) return {};
  // Example: value 6 gives SPSF_11kHz16BitMono, because 6 / 4 = 1, 6 & 2 is set and 6 & 1 is
  // clear.
  return std::string("SPSF_") + kPcmRateNames[value / 4] + "kHz" + ((value & 2) ? "16Bit" : "8Bit") +
         ((value & 1) ? "Stereo" : "Mono");
}

std::optional<int> streamFormatValue(std::string_view name) {
  // The name must match exactly, including case.
  for (int value = 0; value < kStreamFormatCount; ++value)
    if (streamFormatName(value) == name) return value;
  return std::nullopt;
}

}  // namespace audio

// Audio format types and PCM wave formats.
//
// Summary: a format type is the speech API's number for an audio format (-1 to 68): -1 default,
// 0 none, 1 text, 2 non-standard, 3 extended, 4-39 PCM (8000 to 48000 Hz, 8/16 bit, mono/stereo),
// 40 TrueSpeech, 41-48 A-law, 49-56 mu-law, 57-64 ADPCM, 65-68 GSM 6.10. Only the PCM types can be
// played or written; formatName() names every type, pcmFormat() gives the wave format of a PCM type.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace audio {

inline constexpr int kFormatDefault = -1;
inline constexpr int kFormatNoAssignedFormat = 0;
inline constexpr int kFormatText = 1;
inline constexpr int kFormatNonStandard = 2;
inline constexpr int kFormatExtended = 3;
inline constexpr int kFormatFirstPcm = 4;         // "8 kHz 8 Bit Mono"
inline constexpr int kFormat11kHz16BitMono = 10;  // "11 kHz 16 Bit Mono"
inline constexpr int kFormat22kHz16BitMono = 22;  // what the speech engines produce
inline constexpr int kFormatLastPcm = 39;         // "48 kHz 16 Bit Stereo"
inline constexpr int kFormatLast = 68;            // "GSM610 44 kHz Mono"

// A PCM wave format: 8-bit samples are unsigned, 16-bit signed little-endian, channels interleaved.
struct WaveFormat {
  int sampleRate = 22050;
  int bitsPerSample = 16;
  int channels = 1;

  int blockAlign() const { return channels * bitsPerSample / 8; }
  int bytesPerSecond() const { return sampleRate * blockAlign(); }
  bool operator==(const WaveFormat&) const = default;
};

struct FormatName {
  std::string name;  // display name, e.g. "11 kHz 16 Bit Mono"
  bool isPcm = false;
};

// Name of a type from -1 to 68; nothing for any other number.
std::optional<FormatName> formatName(int type);
// Wave format of a PCM type (4 to 39); nothing for every other type.
std::optional<WaveFormat> pcmFormat(int type);
// The PCM type (4 to 39) of a wave format, or kFormatNonStandard when no type describes it.
int pcmFormatType(const WaveFormat& format);

// The 36 stream formats, one a PCM type in order: value v is type kFormatFirstPcm + v.
inline constexpr int kStreamFormatCount = kFormatLastPcm - kFormatFirstPcm + 1;
// "SPSF_11kHz16BitMono" for 6; empty outside 0 to 35.
std::string streamFormatName(int value);
// 6 for "SPSF_11kHz16BitMono"; nothing for a name that is none of the 36.
std::optional<int> streamFormatValue(std::string_view name);

}  // namespace audio

/*
 * Builds display names for the speech audio format types. Types -1 to 3 have fixed names and 4 to
 * 39 are PCM, named from a rate and a shape. Type 40 has a single name, and 41 to 68 are
 * compressed families: ALaw, uLaw and ADPCM have eight types each, alternating mono and stereo
 * over four rates, and GSM610 has four mono types.
 */
#include "voices/audio_format_names.h"

#include <array>

namespace voices {

namespace {

QString pcmName(int type) {
  static const std::array<const char*, 9> rates = {"8", "11", "12", "16", "22", "24", "32", "44", "48"};
  static const std::array<const char*, 4> shapes = {"8 Bit Mono", "8 Bit Stereo", "16 Bit Mono",
                                                    "16 Bit Stereo"};
  // Four shapes per rate: type 22 gives i 18, so rates[4] "22" and shapes[2] make "22 kHz 16 Bit
  // Mono"; type 39 gives i 35 and rate "48".
  const int i = type - kFirstPcmFormat;
  return QString("%1 kHz %2").arg(rates[i / 4], shapes[i % 4]);
}

// The compressed families come in the rates 8, 11, 22 and 44 kHz.
QString codecName(const char* codec, int i, bool stereoToo) {
  static const std::array<const char*, 4> rates = {"8", "11", "22", "44"};
  if (!stereoToo) return QString("%1 %2 kHz Mono").arg(codec, rates[i]);
  // Even i is mono and odd i is stereo at rate i/2, so ALaw type 44 gives i 3, which becomes "ALaw
  // 11 kHz Stereo".
  return QString("%1 %2 kHz %3").arg(codec, rates[i / 2], i % 2 ? "Stereo" : "Mono");
}

}  // namespace

void AudioFormatName(int type, QString& name, bool& isPcm) {
  isPcm = false;
  // An out-of-range type leaves name untouched and isPcm false.
  if (type < -1 || type > kLastNamedFormat) return;
  static const std::array<const char*, 5> special = {"Default", "No Format Assigned", "Text Format",
                                                     "Non Standard", "Extended Audio Format"};
  if (type <= 3) {
    // The +1 is there because the table starts at type -1, "Default".
    name = special[type + 1];
  } else if (type <= kLastPcmFormat) {
    name = pcmName(type);
    isPcm = true;
  } else if (type == 40) {
    name = "8 kHz 1 Bit Mono";
  } else if (type <= 48) {
    name = codecName("ALaw", type - 41, true);
  } else if (type <= 56) {
    name = codecName("uLaw", type - 49, true);
  } else if (type <= 64) {
    name = codecName("ADPCM", type - 57, true);
  } else {
    name = codecName("GSM610", type - 65, false);
  }
}

}  // namespace voices

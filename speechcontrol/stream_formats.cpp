/*
 * Names a format from its index: rate kRates[value/4], bit 1 gives 16Bit, bit 0 Stereo; 6 gives
 * SPSF_11kHz16BitMono.
 */
#include "stream_formats.h"

namespace mrm {

QByteArray streamFormatName(int value) {
  static const char* const kRates[] = {"8", "11", "12", "16", "22", "24", "32", "44", "48"};
  if (value < 0 || value >= kStreamFormatCount) return {};
  return QByteArray("SPSF_") + kRates[value / 4] + "kHz" + ((value & 2) ? "16Bit" : "8Bit") +
         ((value & 1) ? "Stereo" : "Mono");
}

}  // namespace mrm

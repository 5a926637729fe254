// The 36 output formats of the control: value = rate index x 4, + 2 for 16 bits, + 1 for stereo,
// over the rates 8, 11, 12, 16, 22, 24, 32, 44 and 48 kHz.
#pragma once

#include <QByteArray>

namespace mrm {

inline constexpr int kStreamFormatCount = 36;
inline constexpr int kDefaultStreamFormat = 6;  // SPSF_11kHz16BitMono

// "SPSF_11kHz16BitMono" for 6; empty outside 0..35.
QByteArray streamFormatName(int value);

}  // namespace mrm

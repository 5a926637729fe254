// The control's output formats are the 36 stream formats of platform/audio; the control hands
// their names to the engine as bytes.
#pragma once

#include <audio/audio_format.h>
#include <QByteArray>

namespace mrm {

using audio::kStreamFormatCount;
inline constexpr int kDefaultStreamFormat = 6;  // SPSF_11kHz16BitMono

// "SPSF_11kHz16BitMono" for 6; empty outside 0..35.
inline QByteArray streamFormatName(int value) {
  return QByteArray::fromStdString(audio::streamFormatName(value));
}

}  // namespace mrm

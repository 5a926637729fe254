// Display names of the speech audio format types -1 to 68, and which of them are PCM.
#pragma once

#include <QString>

namespace voices {

inline constexpr int kFirstPcmFormat = 4;
inline constexpr int kLastPcmFormat = 39;
inline constexpr int kLastNamedFormat = 68;

// Sets isPcm, and name for the types -1 to 68; for any other type name keeps what it held.
void AudioFormatName(int type, QString& name, bool& isPcm);

}  // namespace voices

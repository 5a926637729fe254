// One value of an ini-style settings file per call. A file name without "." gets ".ini", and one
// without "/" is placed in the program folder; the completed name goes back to the caller.
#pragma once

#include <QString>
#include <cstdint>

namespace KelIni {

// Reads go through a buffer of this many characters, the closing NUL included.
inline constexpr int kReadBufferSize = 255;

// Nonzero when the value was written, 0 when the file could not be written.
int32_t WriteIniValue(QString& fileName, const QString& section, const QString& key, const QString& value);

// The stored value (at most 254 characters), or `defaultValue` (cut alike) when the file, the
// section or the key is missing.
QString ReadIniValue(QString& fileName, const QString& section, const QString& key,
                     const QString& defaultValue);

}  // namespace KelIni

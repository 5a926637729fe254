/*
 * Reads and writes single ini values through the profile library. Each call first completes the
 * file name in place, so the caller sees the name actually used.
 */
#include "settings/kel_ini.h"

#include <core/program_folder.h>
#include <profile/private_profile.h>

namespace KelIni {
namespace {

// Plain searches for the characters: a "." in a folder name also counts.
void completeFileName(QString& fileName) {
  // Example: "prefs" becomes the program folder plus "/prefs.ini", while "conf.d/x" holds both
  // characters and stays as given.
  if (!fileName.contains('.')) fileName += ".ini";
  if (!fileName.contains('/'))
    fileName = QString::fromStdString(core::programFolder().string()) + "/" + fileName;
}

std::filesystem::path pathOf(const QString& fileName) {
  return std::filesystem::path(fileName.toStdString());
}

}  // namespace

int32_t WriteIniValue(QString& fileName, const QString& section, const QString& key, const QString& value) {
  completeFileName(fileName);
  // The library's bool result becomes 1 or 0.
  return profile::writePrivateProfileString(section, key, value, pathOf(fileName)) ? 1 : 0;
}

QString ReadIniValue(QString& fileName, const QString& section, const QString& key,
                     const QString& defaultValue) {
  completeFileName(fileName);
  return profile::getPrivateProfileString(section, key, defaultValue, kReadBufferSize, pathOf(fileName));
}

}  // namespace KelIni

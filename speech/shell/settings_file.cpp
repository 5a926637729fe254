#include "shell/settings_file.h"

#include <core/program_folder.h>
#include <core/rounding.h>

#include <QRegularExpression>

#include "kel_ini.h"
#include "kel_path_manager.h"

namespace {

const QString kSection = QStringLiteral("Settings");

}  // namespace

SettingsFile::SettingsFile() {
  const auto folder = QString::fromStdString(core::programFolder().string());
  const auto stem = QString::fromStdString(core::programExecutable().stem().string());
  path_ = folder + (folder.endsWith('/') ? "" : "/") + stem + ".ini";
}

bool SettingsFile::exists() const {
  return KelPathManager().ExistPath(path_);
}

QString SettingsFile::read(const QString& key, const QString& defaultValue) const {
  QString name = path_;
  return KelIni::ReadIniValue(name, kSection, key, defaultValue);
}

void SettingsFile::write(const QString& key, const QString& value) const {
  QString name = path_;
  KelIni::WriteIniValue(name, kSection, key, value);
}

namespace SettingsValue {

// A sign, digits with an optional fraction, and an optional exponent, as a number reader takes them.
const QString kNumber = QStringLiteral("[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?");

int32_t lenientNumber(const QString& value) {
  static const QRegularExpression leading("^\\s*(" + kNumber + ")");
  const auto match = leading.match(value);
  if (!match.hasMatch()) return 0;
  return core::roundToInt32(match.captured(1).toDouble());
}

std::optional<int32_t> strictNumber(const QString& value, int32_t min, int32_t max) {
  static const QRegularExpression whole("^\\s*(" + kNumber + ")\\s*$");
  const auto match = whole.match(value);
  if (!match.hasMatch()) return std::nullopt;
  const double rounded = core::roundHalfEven(match.captured(1).toDouble());
  if (!(rounded >= min && rounded <= max)) return std::nullopt;
  return static_cast<int32_t>(rounded);
}

}  // namespace SettingsValue

/*
 * Reads and writes the single "Settings" section of an ini file. Without a batch, each read and
 * write goes straight to the file through KelIni. With a batch, a shared ProfileBatch answers
 * reads and holds writes until save() commits them. The SettingsValue helpers turn stored text
 * into whole numbers.
 */
#include "shell/settings_file.h"

#include <core/program_folder.h>
#include <core/rounding.h>
#include <profile/profile_batch.h>

#include <QRegularExpression>

#include "settings/kel_ini.h"
#include "settings/kel_path_manager.h"

namespace {

const QString kSection = QStringLiteral("Settings");

}  // namespace

SettingsFile::SettingsFile() {
  const auto folder = QString::fromStdString(core::programFolder().string());
  const auto stem = QString::fromStdString(core::programExecutable().stem().string());
  // A slash is added only when the folder lacks one: folder "/opt/app" and stem "orabel" give
  // "/opt/app/orabel.ini".
  path_ = folder + (folder.endsWith('/') ? "" : "/") + stem + ".ini";
}

SettingsFile SettingsFile::batch() {
  return batch(SettingsFile().path());
}

SettingsFile SettingsFile::batch(QString path) {
  SettingsFile file(std::move(path));
  // Every copy of the returned file shares this one batch, so a write through any copy is seen by
  // reads through all of them.
  file.batch_ = std::make_shared<profile::ProfileBatch>(std::filesystem::path(file.path_.toStdString()));
  return file;
}

bool SettingsFile::exists() const {
  return KelPathManager().ExistPath(path_);
}

QString SettingsFile::read(const QString& key, const QString& defaultValue) const {
  if (batch_) return batch_->getString(kSection, key, defaultValue, KelIni::kReadBufferSize);
  QString name = path_;
  return KelIni::ReadIniValue(name, kSection, key, defaultValue);
}

void SettingsFile::write(const QString& key, const QString& value) const {
  if (batch_) {
    batch_->setString(kSection, key, value);
    return;
  }
  QString name = path_;
  KelIni::WriteIniValue(name, kSection, key, value);
}

bool SettingsFile::save() const {
  // Without a batch there is nothing left to commit, so the result is true.
  return !batch_ || batch_->commit();
}

namespace SettingsValue {

// A sign, digits with an optional fraction, and an optional exponent, as a number reader takes them.
const QString kNumber = QStringLiteral("[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?");

int32_t lenientNumber(const QString& value) {
  // Only the start of the text must match, so trailing text is ignored: "  42px" gives 42, and
  // "px42" gives 0.
  static const QRegularExpression leading("^\\s*(" + kNumber + ")");
  const auto match = leading.match(value);
  if (!match.hasMatch()) return 0;
  return core::roundToInt32(match.captured(1).toDouble());
}

std::optional<int32_t> strictNumber(const QString& value, int32_t min, int32_t max) {
  static const QRegularExpression whole("^\\s*(" + kNumber + ")\\s*$");
  const auto match = whole.match(value);
  if (!match.hasMatch()) return std::nullopt;
  // The whole text must be the number, give or take blanks around it. With [0, 10], "2.5" rounds
  // to 2, while "5 x" gives nothing.
  const double rounded = core::roundHalfEven(match.captured(1).toDouble());
  // The range is checked on the double before the cast, so a value such as 3e9 never reaches the
  // int32 conversion.
  if (!(rounded >= min && rounded <= max)) return std::nullopt;
  return static_cast<int32_t>(rounded);
}

}  // namespace SettingsValue

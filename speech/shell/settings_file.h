// The speech program's settings file: one "Settings" section in an ini file beside the executable,
// named after it ("orabel" keeps "orabel.ini"). Start-up reads it and shutdown writes it, key by
// key, through the value forms below; a batch reads the file once for all its reads and writes it
// once, at save(), for all its writes.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace profile {
class ProfileBatch;
}

class SettingsFile {
 public:
  // The file of the running program.
  SettingsFile();
  explicit SettingsFile(QString path) : path_(std::move(path)) {}
  // The same file read at most once: reads answer from one copy, and writes wait for save().
  static SettingsFile batch();
  static SettingsFile batch(QString path);

  const QString& path() const { return path_; }
  // Asked anew each time: nothing but shutdown creates the file.
  bool exists() const;

  // The stored value (at most 254 characters), or `defaultValue` when the file or the key is missing.
  QString read(const QString& key, const QString& defaultValue = {}) const;
  // Failures to write are not reported: the file then keeps what it had.
  void write(const QString& key, const QString& value) const;
  // Writes a batch's writes in one rewrite of the file; false when it could not be written. Without
  // a batch every write has already been made.
  bool save() const;

 private:
  QString path_;
  std::shared_ptr<profile::ProfileBatch> batch_;  // shared by the copies of a batch
};

namespace SettingsValue {

inline const QString kTrue = QStringLiteral("True");
inline const QString kFalse = QStringLiteral("False");

// Only the exact text "True" switches an option on.
inline bool isOn(const QString& value) {
  return value == kTrue;
}
inline QString fromSwitch(bool on) {
  return on ? kTrue : kFalse;
}
// The leading number of the text (blanks before it skipped), rounded half to even; 0 when the text
// starts with no number.
int32_t lenientNumber(const QString& value);
// The whole text as a whole number within [min, max]; nothing when it is not one.
std::optional<int32_t> strictNumber(const QString& value, int32_t min, int32_t max);

}  // namespace SettingsValue

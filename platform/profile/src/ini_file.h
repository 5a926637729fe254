// The text of a private-profile file as lines, with the line end and text codec it was read with,
// and the lookups and changes of one value.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>

namespace profile::detail {

class IniFile {
 public:
  // A missing or unreadable file reads as an empty one.
  static IniFile load(const std::filesystem::path& file);
  // Replaces the file whole (atomically).
  bool store(const std::filesystem::path& file) const;

  // The raw value of `key` in the first `section` of that name; nothing when either is missing.
  std::optional<QString> value(const QString& section, const QString& key) const;
  // Replaces the key's value (keeping the key's stored spelling), or adds the key at the end of its
  // section before the blank lines, or adds the section at the end of the file.
  void setValue(const QString& section, const QString& key, const QString& value);

 private:
  int findSection(const QString& section) const;
  int sectionEnd(int header) const;

  QStringList lines_;
  QString lineEnd_ = "\n";
  bool utf16_ = false;
};

}  // namespace profile::detail

#include "profile/private_profile.h"

#include <unistd.h>

#include <QStringList>
#include <optional>

#include "core/atomic_file.h"
#include "core/file_lock.h"
#include "core/text_codec.h"

namespace profile {
namespace {

namespace fs = std::filesystem;

struct IniFile {
  QStringList lines;
  QString lineEnd = "\n";
  bool utf16 = false;
};

IniFile parse(const std::string& bytes) {
  IniFile ini;
  ini.utf16 = core::hasUtf16LeBom(bytes);
  QString text = core::decodeTextFile(bytes);
  if (text.contains("\r\n")) ini.lineEnd = "\r\n";
  ini.lines = text.split('\n');
  for (QString& line : ini.lines)
    if (line.endsWith('\r')) line.chop(1);
  if (!ini.lines.isEmpty() && ini.lines.back().isEmpty()) ini.lines.removeLast();  // after the last line end
  return ini;
}

std::string serialize(const IniFile& ini) {
  QString text;
  for (const QString& line : ini.lines) text += line + ini.lineEnd;
  return ini.utf16 ? core::toUtf16Le(text, true) : core::toAnsi(text);
}

// The section name of a "[name]" line; nothing for other lines.
std::optional<QString> sectionOf(const QString& line) {
  QString t = line.trimmed();
  if (!t.startsWith('[')) return std::nullopt;
  int close = t.indexOf(']');
  return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool keyMatches(const QString& line, const QString& key, QString* value = nullptr) {
  int eq = line.indexOf('=');
  if (eq < 0 || line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0) return false;
  if (value) *value = line.mid(eq + 1).trimmed();
  return true;
}

bool sameName(const QString& a, const QString& b) {
  return a.compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Index of the first "[section]" line, or -1.
int findSection(const IniFile& ini, const QString& section) {
  for (int i = 0; i < ini.lines.size(); ++i)
    if (auto name = sectionOf(ini.lines[i]); name && sameName(*name, section)) return i;
  return -1;
}

// One past the last line of the section that starts at `header`.
int sectionEnd(const IniFile& ini, int header) {
  int i = header + 1;
  while (i < ini.lines.size() && !sectionOf(ini.lines[i])) ++i;
  return i;
}

QString stripQuotes(const QString& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.mid(1, value.size() - 2);
  return value;
}

QString cutTo(QString text, int bufferSize) {
  if (bufferSize <= 0) return {};
  if (text.size() > bufferSize - 1) {
    text.truncate(bufferSize - 1);
    if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);  // never half a character
  }
  return text;
}

bool hasLineBreak(const QString& text) {
  return text.contains('\n') || text.contains('\r');
}

}  // namespace

QString getPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                int bufferSize, const fs::path& file) {
  auto bytes = core::readWholeFile(file);
  if (!bytes) return cutTo(defaultValue, bufferSize);
  IniFile ini = parse(*bytes);
  int header = findSection(ini, section);
  if (header < 0) return cutTo(defaultValue, bufferSize);
  int end = sectionEnd(ini, header);
  QString value;
  for (int i = header + 1; i < end; ++i)
    if (keyMatches(ini.lines[i], key, &value)) return cutTo(stripQuotes(value), bufferSize);
  return cutTo(defaultValue, bufferSize);
}

bool writePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const fs::path& file) {
  if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) || section.contains(']') ||
      key.contains('='))
    return false;
  fs::path target = file;
  std::error_code ec;
  if (fs::is_symlink(target, ec)) target = fs::canonical(target, ec);  // write through to the linked file
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

  // The folder is locked rather than the file: the rename replaces the file, but not its folder.
  // A missing folder is not made: the write fails as it would with no place to write to.
  if (!fs::is_directory(folder, ec)) return false;
  core::FileLock lock(folder, core::FileLock::Mode::Exclusive);
  if (!lock.locked()) return false;
  if (fs::exists(target, ec) && ::access(target.c_str(), W_OK) != 0) return false;  // a read-only file stays

  IniFile ini;
  if (auto bytes = core::readWholeFile(target)) ini = parse(*bytes);
  const QString line = key + "=" + value;
  int header = findSection(ini, section);
  if (header < 0) {
    ini.lines << "[" + section + "]" << line;
  } else {
    int end = sectionEnd(ini, header);
    bool replaced = false;
    for (int i = header + 1; i < end && !replaced; ++i) {
      if (keyMatches(ini.lines[i], key)) {
        // The stored key keeps the spelling it had.
        ini.lines[i] = ini.lines[i].left(ini.lines[i].indexOf('=')).trimmed() + "=" + value;
        replaced = true;
      }
    }
    if (!replaced) {
      int at = end;
      while (at > header + 1 && ini.lines[at - 1].trimmed().isEmpty()) --at;  // before the blank lines
      ini.lines.insert(at, line);
    }
  }
  return core::writeFileAtomically(target, serialize(ini));
}

}  // namespace profile

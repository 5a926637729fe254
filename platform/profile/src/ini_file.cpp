/*
 * Reads a private-profile file into lines, noting whether it was UTF-16 and whether it used CR LF,
 * and writes it back the same way; two process-wide counters record each load and store for
 * fileAccesses. Lookups go through findSection, which takes the first header of that name in any
 * case, and sectionEnd, which stops at the next header. value and setValue then scan only the
 * lines between.
 */
#include "ini_file.h"

#include <atomic>

#include "core/atomic_file.h"
#include "core/text_codec.h"
#include "profile/private_profile.h"

namespace profile {
namespace {

std::atomic<int> fileReads{0};
std::atomic<int> fileWrites{0};

// The section name of a "[name]" line; nothing for other lines.
std::optional<QString> sectionOf(const QString& line) {
  QString t = line.trimmed();
  if (!t.startsWith('[')) return std::nullopt;
  int close = t.indexOf(']');
  // A line without ']' takes the rest of its text as the name, and "  [ Other ]  " gives "Other".
  return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool keyMatches(const QString& line, const QString& key, QString* value = nullptr) {
  // Splits at the first '=', so "a=b=c" is key "a" with value "b=c"; both key sides are trimmed
  // and compared in any case.
  int eq = line.indexOf('=');
  if (eq < 0 || line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0) return false;
  if (value) *value = line.mid(eq + 1).trimmed();
  return true;
}

bool sameName(const QString& a, const QString& b) {
  return a.compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

FileAccesses fileAccesses() {
  return {fileReads.load(), fileWrites.load()};
}

namespace detail {

IniFile IniFile::load(const std::filesystem::path& file) {
  // Counted even when the file is missing or unreadable.
  ++fileReads;
  IniFile ini;
  const auto bytes = core::readWholeFile(file);
  if (!bytes) return ini;
  ini.utf16_ = core::hasUtf16LeBom(*bytes);
  const QString text = core::decodeTextFile(*bytes);
  // A single CR LF anywhere makes every line end with CR LF on store.
  if (text.contains("\r\n")) ini.lineEnd_ = "\r\n";
  ini.lines_ = text.split('\n');
  for (QString& line : ini.lines_)
    if (line.endsWith('\r')) line.chop(1);
  // For "a\nb\n" the split gives "a", "b" and ""; dropping the last keeps two lines, and store
  // puts the final line end back.
  if (!ini.lines_.isEmpty() && ini.lines_.back().isEmpty())
    ini.lines_.removeLast();  // after the last line end
  return ini;
}

bool IniFile::store(const std::filesystem::path& file) const {
  ++fileWrites;
  QString text;
  for (const QString& line : lines_) text += line + lineEnd_;
  return core::writeFileAtomically(file, utf16_ ? core::toUtf16Le(text, true) : core::toAnsi(text));
}

// Index of the first "[section]" line, or -1.
int IniFile::findSection(const QString& section) const {
  for (int i = 0; i < lines_.size(); ++i)
    if (auto name = sectionOf(lines_[i]); name && sameName(*name, section)) return i;
  return -1;
}

// One past the last line of the section that starts at `header`.
int IniFile::sectionEnd(int header) const {
  int i = header + 1;
  while (i < lines_.size() && !sectionOf(lines_[i])) ++i;
  return i;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
  const int header = findSection(section);
  if (header < 0) return std::nullopt;
  const int end = sectionEnd(header);
  QString value;
  for (int i = header + 1; i < end; ++i)
    if (keyMatches(lines_[i], key, &value)) return value;
  return std::nullopt;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
  const QString line = key + "=" + value;
  const int header = findSection(section);
  if (header < 0) {
    lines_ << "[" + section + "]" << line;
    return;
  }
  const int end = sectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    if (keyMatches(lines_[i], key)) {
      // The stored key keeps the spelling it had.
      lines_[i] = lines_[i].left(lines_[i].indexOf('=')).trimmed() + "=" + value;
      return;
    }
  }
  int at = end;
  while (at > header + 1 && lines_[at - 1].trimmed().isEmpty()) --at;  // before the blank lines
  lines_.insert(at, line);
}

}  // namespace detail
}  // namespace profile

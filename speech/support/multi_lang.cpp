/*
 * Holds the process-wide translation table in entries, which LoadLanguageFile fills and lookup
 * reads for both TranslateText and TranslateForm. Sources are stored normalised, and the text
 * asked for is normalised the same way before a linear search, so the first matching entry wins
 * when sources repeat. lookupObserver, when set, hears of each lookup made while the table has
 * entries.
 */
#include "support/multi_lang.h"

#include <core/program_folder.h>
#include <core/text_codec.h>
#include <forms/caption_fit.h>
#include <forms/form.h>
#include <QFile>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/kel_app_ex.h"

namespace MultiLang {
namespace {

constexpr int kMaxEntries = 32767;

struct Entry {
  QString source;  // normalised
  QString translation;
};

std::vector<Entry> entries;
std::function<void(const QString&, bool)> lookupObserver;

QString trimSpaces(const QString& text) {
  // Trims only the space character; tabs and line breaks stay.
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  return text.mid(begin, end - begin);
}

QString normalise(const QString& text) {
  // Example: two spaces, &Open, three spaces, File and a space collapse to one space each, trim to
  // &Open File, and end as OPEN FILE.
  return trimSpaces(CollapseSpaces(text)).toUpper().remove(u'&');
}

std::optional<QString> lookup(const QString& text) {
  if (entries.empty()) return std::nullopt;
  QString key = normalise(text);
  for (const Entry& e : entries) {
    // Entries with an empty source never match, not even an empty text.
    if (!e.source.isEmpty() && e.source == key) {
      if (lookupObserver) lookupObserver(text, true);
      return e.translation;
    }
  }
  if (lookupObserver) lookupObserver(text, false);
  return std::nullopt;
}

// One line of the file: up to CR LF, LF or a lone CR, so files saved on any system read alike.
std::string readLine(const std::string& bytes, size_t& pos) {
  size_t end = bytes.find_first_of("\r\n", pos);
  if (end == std::string::npos) end = bytes.size();
  std::string line = bytes.substr(pos, end - pos);
  pos = end;
  if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
  if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
  return line;
}

struct CaptionRule {
  forms::ControlKind kind;
  bool caption;
  bool toolTip;
};

constexpr CaptionRule kRules[] = {
    {forms::ControlKind::TextBox, false, true},  {forms::ControlKind::Label, true, true},
    {forms::ControlKind::Frame, true, true},     {forms::ControlKind::CommandButton, true, true},
    {forms::ControlKind::ComboBox, false, true}, {forms::ControlKind::CheckBox, true, true},
    {forms::ControlKind::MenuItem, true, false},
};

}  // namespace

QString CollapseSpaces(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (c != u' ' || !out.endsWith(u' ')) out += c;
  return out;
}

void ObserveLookups(std::function<void(const QString& text, bool found)> observer) {
  lookupObserver = std::move(observer);
}

int entryCount() {
  return static_cast<int>(entries.size());
}

void LoadLanguageFile(const QString& filePath) {
  entries.clear();
  QString path = filePath;
  if (path.isEmpty())
    path = KelAppEx::AppPathWithSlash() +
           QString::fromStdString(core::programExecutable().filename().string()) + QStringLiteral(".lng");
  QFile file(path);
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
  const std::string bytes = file.readAll().toStdString();
  if (bytes.empty()) return;

  // Lines before the first line starting with 1 are ignored. A line starting with 1 opens an
  // entry, and the first line starting with 2 after it starts the translation. Other lines
  // continue whichever part is open and are joined with CR LF, so texts spanning several lines
  // match.
  enum class State { BeforeFirst, Source, Translation } state = State::BeforeFirst;
  const size_t length = bytes.size();
  size_t pos = 0;
  do {
    QString line = core::fromAnsi(readLine(bytes, pos));
    if (line.startsWith(u'1')) {
      if (entries.size() >= kMaxEntries) break;
      // Sources are normalised but translations are only trimmed, so a translation keeps its case
      // and its & markers.
      entries.push_back({normalise(line.mid(1)), QString()});
      state = State::Source;
    } else if (state == State::Source && line.startsWith(u'2')) {
      entries.back().translation = trimSpaces(line.mid(1));
      state = State::Translation;
    } else if (state == State::Source) {
      entries.back().source += QStringLiteral("\r\n") + normalise(line);
    } else if (state == State::Translation) {
      entries.back().translation += QStringLiteral("\r\n") + trimSpaces(line);
    }
    // Reading goes on only while at least three bytes remain unread.
  } while (pos + 3 <= length);
}

QString TranslateText(const QString& text) {
  return lookup(text).value_or(text);
}

void TranslateForm(forms::Form& form) {
  if (!entries.empty()) {
    if (auto t = lookup(form.caption())) form.setCaption(*t);
    for (int i = 0; i < form.controlCount(); ++i) {
      forms::Control& c = form.control(i);
      // TextBox and ComboBox get only their tool tips translated, MenuItem only its caption, and
      // the other listed kinds both; kinds not listed are left alone.
      for (const CaptionRule& rule : kRules) {
        if (rule.kind != c.kind()) continue;
        if (rule.caption)
          if (auto t = lookup(c.caption())) c.setCaption(*t);
        if (rule.toolTip)
          if (auto t = lookup(c.toolTip())) c.setToolTip(*t);
      }
    }
  }
  // A translation, or this machine's fonts, may need more room than the window was laid out with.
  forms::growToCaptions(form);
}

}  // namespace MultiLang

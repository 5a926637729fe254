/*
 * Edits a mimeapps.list-style file as a list of raw lines, so lines it does not change keep their
 * exact text. The constructor loads the lines once. entries and setEntries find the section with
 * sectionAt and the "type=" line inside it with keyLineAt. setEntries sets changed_, and save
 * writes only when that flag is set, either replacing the file atomically or deleting it when only
 * blank lines are left.
 */
#include "settings/mime_apps_list.h"

#include <core/atomic_file.h>
#include <core/text_codec.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool isHeader(const QString& line) {
  // Any line that starts with '[' after trimming ends a section, whether or not it is a
  // well-formed header.
  return line.trimmed().startsWith(u'[');
}

bool isBlank(const QString& line) {
  const QString text = line.trimmed();
  // Comment lines count as blank, so a section that keeps only comments counts as empty and goes
  // away with its last key.
  return text.isEmpty() || text.startsWith(u'#');
}

}  // namespace

QString MimeAppsList::userListPath() {
  // A relative $XDG_CONFIG_HOME is no configuration folder: the rule says to ignore it.
  QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
  // An unset or empty variable also fails this test and falls back to ~/.config.
  if (!folder.startsWith(u'/')) folder = QDir::homePath() + QStringLiteral("/.config");
  return folder + QStringLiteral("/mimeapps.list");
}

MimeAppsList::MimeAppsList(QString path) : path_(std::move(path)) {
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) return;
  lines_ = QString::fromUtf8(file.readAll()).split(u'\n');
  // Splitting "a\nb\n" gives "a", "b", ""; the last empty piece is dropped because save adds the
  // final newline back.
  if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
}

int MimeAppsList::sectionAt(const QString& section, int& end) const {
  const QString header = u'[' + section + u']';
  for (int i = 0; i < lines_.size(); ++i) {
    // Headers are compared exactly after trimming, so case matters, and the first matching section
    // is used.
    if (lines_[i].trimmed() != header) continue;
    end = i + 1;
    while (end < lines_.size() && !isHeader(lines_[end])) ++end;
    return i;
  }
  end = -1;
  return -1;
}

int MimeAppsList::keyLineAt(const QString& section, const QString& mimeType) const {
  int end = 0;
  const int header = sectionAt(section, end);
  if (header < 0) return -1;
  for (int i = header + 1; i < end; ++i) {
    const QString line = lines_[i].trimmed();
    const qsizetype equals = line.indexOf(u'=');
    // Only lines inside the section are searched, and the first match wins; equals > 0 skips lines
    // that start with '='.
    if (equals > 0 && line.left(equals).trimmed() == mimeType) return i;
  }
  return -1;
}

QStringList MimeAppsList::entries(const QString& section, const QString& mimeType) const {
  const int line = keyLineAt(section, mimeType);
  if (line < 0) return {};
  const QString text = lines_[line];
  // Example: "text/plain= a.desktop;b.desktop ;;" gives "a.desktop", "b.desktop".
  QStringList names = text.mid(text.indexOf(u'=') + 1).split(u';', Qt::SkipEmptyParts);
  for (QString& name : names) name = name.trimmed();
  names.removeAll(QString());
  return names;
}

void MimeAppsList::setEntries(const QString& section, const QString& mimeType, const QStringList& entries) {
  const int line = keyLineAt(section, mimeType);
  // Removing a line that is not there, or setting the same list again, leaves changed_ false, so
  // save does not rewrite the file.
  if (line < 0 ? entries.isEmpty() : entries == this->entries(section, mimeType)) return;
  changed_ = true;
  const QString text = mimeType + u'=' + entries.join(u';') + u';';
  if (line >= 0 && !entries.isEmpty()) {
    lines_[line] = text;
    return;
  }
  int end = 0;
  int header = sectionAt(section, end);
  if (line >= 0) {
    lines_.removeAt(line);
    // The removed line lay before end, so end moves back by one.
    --end;
    bool empty = true;
    for (int i = header + 1; i < end; ++i) empty = empty && isBlank(lines_[i]);
    if (empty) {
      // A blank line that only separated this section from the one before goes with it.
      const int from = header > 0 && lines_[header - 1].trimmed().isEmpty() ? header - 1 : header;
      lines_.erase(lines_.begin() + from, lines_.begin() + end);
    }
    return;
  }
  if (header < 0) {
    // Adds a blank separator line before the new section unless the file already ends with one.
    if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_ << QString();
    lines_ << u'[' + section + u']' << text;
    return;
  }
  int at = end;
  while (at > header + 1 && lines_[at - 1].trimmed().isEmpty()) --at;
  lines_.insert(at, text);
}

bool MimeAppsList::save() const {
  if (!changed_) return true;
  bool empty = true;
  for (const QString& line : lines_) empty = empty && line.trimmed().isEmpty();
  // A missing file counts as success.
  if (empty) return !QFile::exists(path_) || QFile::remove(path_);
  if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
  const QByteArray bytes = (lines_.join(u'\n') + u'\n').toUtf8();
  return core::writeFileAtomically(core::toAnsi(path_),
                                   std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

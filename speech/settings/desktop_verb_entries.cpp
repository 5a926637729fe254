/*
 * Writes and removes one desktop entry file per verb in the user's applications folder. entryText
 * builds the text: quotedArgument quotes the program path, and escapedValue escapes the Name and
 * Exec values. write saves that text atomically after creating the folder. refreshMimeCache runs
 * update-desktop-database on the folder once entries have changed.
 */
#include "settings/desktop_verb_entries.h"

#include <core/atomic_file.h>
#include <core/process.h>
#include <core/text_codec.h>
#include <core/user_folders.h>

#include <QDir>
#include <QFile>
#include <optional>

namespace DesktopVerbEntries {
namespace {

// One argument of an entry's command line: quoted, with the characters a quoted argument must
// escape, and "%" doubled so that it is no field code.
QString quotedArgument(const QString& argument) {
  QString quoted;
  for (QChar c : argument) {
    // Example: /opt/a$b becomes "/opt/a\$b", and 50% becomes "50%%".
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    if (c == u'%') quoted += u'%';
    quoted += c;
  }
  return u'"' + quoted + u'"';
}

// A string value of the entry: its backslashes, and line breaks, escaped.
QString escapedValue(QString value) {
  // Backslashes go first, so the backslashes of the \n and \r escapes added next are not doubled
  // in turn.
  value.replace(u'\\', QStringLiteral("\\\\"));
  value.replace(u'\n', QStringLiteral("\\n"));
  value.replace(u'\r', QStringLiteral("\\r"));
  return value;
}

}  // namespace

QString folder() {
  return QFile::decodeName((core::userDataFolder() / "applications").c_str());
}

QString entryName(const QString& verbKeyName) {
  // Only blanks are replaced: "Read Aloud" gives "read-aloud.desktop".
  return verbKeyName.toLower().replace(u' ', u'-') + QStringLiteral(".desktop");
}

QString entryPath(const QString& verbKeyName) {
  return folder() + u'/' + entryName(verbKeyName);
}

bool exists(const QString& verbKeyName) {
  return QFile::exists(entryPath(verbKeyName));
}

QString entryText(const QString& menuText, const QString& program, const QString& programSwitch,
                  Offer offer) {
  QString command = quotedArgument(program);
  // The switch goes in as written, unquoted, and %f stands for one local file: program
  // /usr/bin/prog with switch /s gives "/usr/bin/prog" /s %f.
  if (!programSwitch.isEmpty()) command += u' ' + programSwitch;
  command += QStringLiteral(" %f");
  // Listed entries get no MimeType line, so %3 below becomes empty.
  const QString mimeTypes = offer == Offer::AsOpener
                                ? QStringLiteral("MimeType=") + QString::fromLatin1(kMimeTypes) + u'\n'
                                : QString();
  // The three-argument arg substitutes in one pass, so a "%1" inside the menu text is not replaced
  // again. NoDisplay keeps the entry out of application menus.
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=%1\n"
             "Exec=%2\n"
             "%3"
             "NoDisplay=true\n"
             "Terminal=false\n")
      .arg(escapedValue(menuText), escapedValue(command), mimeTypes);
}

bool write(const QString& verbKeyName, const QString& menuText, const QString& program,
           const QString& programSwitch, Offer offer) {
  if (!QDir().mkpath(folder())) return false;
  const QByteArray text = entryText(menuText, program, programSwitch, offer).toUtf8();
  return core::writeFileAtomically(core::toAnsi(entryPath(verbKeyName)),
                                   std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

bool remove(const QString& verbKeyName) {
  const QString path = entryPath(verbKeyName);
  // A missing entry counts as removed.
  return !QFile::exists(path) || QFile::remove(path);
}

void refreshMimeCache() {
  const std::string tool = core::findProgram("update-desktop-database", std::string());
  if (tool.empty() || !QDir(folder()).exists()) return;
  // A failed start is ignored; otherwise this blocks until the cache has been rebuilt.
  if (std::optional<core::ChildProcess> child = core::ChildProcess::start({tool, core::toAnsi(folder())}))
    child->wait();
}

}  // namespace DesktopVerbEntries

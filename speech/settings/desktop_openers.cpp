/*
 * Keeps the user's MIME associations list in step with the program's desktop entries. openersNow
 * starts one `gio mime` query per document type, all at once, and reads each type's current opener
 * from the first line of its answer. offer appends to each type's added list that opener when it
 * was absent, then the opening entries, then the acting ones. It also records in a small key=value
 * file which openers it appended. takeBack later uses that record to remove just those, with every
 * entry under the program's prefix. The caller runs takeBack, then openersNow, then offer, so the
 * openers are asked with none of the program's entries present.
 */
#include "settings/desktop_openers.h"

#include <core/atomic_file.h>
#include <core/process.h>
#include <core/text_codec.h>
#include <core/user_folders.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <memory>
#include <vector>

#include "settings/desktop_verb_entries.h"
#include "settings/mime_apps_list.h"

namespace DesktopOpeners {
namespace {

// Limit in milliseconds for each waitForFinished call; all queries are started before the first
// wait, so a later wait often finds its process already done.
constexpr int kQueryPatienceMs = 30000;

// The openers this program put ahead of its entries ("type=entry" lines), so that taking the
// entries back removes exactly those and no choice the user made.
QString recordPath() {
  return QFile::decodeName((core::userDataFolder() / "orabel" / "desktop-defaults.list").c_str());
}

QMap<QString, QString> readRecord() {
  QMap<QString, QString> recorded;
  QFile file(recordPath());
  if (!file.open(QIODevice::ReadOnly)) return recorded;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
    const qsizetype equals = line.indexOf(u'=');
    // Splits at the first "=", so "text/plain=editor.desktop" gives the key "text/plain"; a line
    // with no "=", or nothing before it, is skipped.
    if (equals > 0) recorded.insert(line.left(equals), line.mid(equals + 1));
  }
  return recorded;
}

void writeRecord(const QMap<QString, QString>& recorded) {
  // An empty record deletes the file instead of writing an empty one, so a missing file and an
  // empty record read back the same.
  if (recorded.isEmpty()) {
    QFile::remove(recordPath());
    return;
  }
  QByteArray bytes;
  for (auto it = recorded.begin(); it != recorded.end(); ++it)
    bytes += (it.key() + u'=' + it.value() + u'\n').toUtf8();
  QDir().mkpath(QFileInfo(recordPath()).absolutePath());
  core::writeFileAtomically(core::toAnsi(recordPath()),
                            std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QStringList without(QStringList names, const QString& ownPrefix) {
  names.removeIf([&](const QString& name) { return name.startsWith(ownPrefix); });
  return names;
}

// The opener named on the first line `gio mime` prints: "Default application for "TYPE": ENTRY".
QString openerOf(const QByteArray& said) {
  const QString first = QString::fromUtf8(said).section(u'\n', 0, 0);
  const qsizetype colon = first.lastIndexOf(QStringLiteral(": "));
  // For `Default application for "text/plain": editor.desktop` the last ": " ends the quoted type,
  // and the trimmed rest is "editor.desktop"; any other first line gives "".
  return first.startsWith(QStringLiteral("Default application")) && colon > 0 ? first.mid(colon + 2).trimmed()
                                                                              : QString();
}

}  // namespace

QStringList mimeTypes() {
  // The constant ends in ";", and SkipEmptyParts drops the empty piece after it.
  return QString::fromLatin1(DesktopVerbEntries::kMimeTypes).split(u';', Qt::SkipEmptyParts);
}

QMap<QString, QString> openersNow(const QString& ownPrefix) {
  QMap<QString, QString> openers;
  // Empty when gio is not found; the processes are then still created but never started, and every
  // type maps to "".
  const std::string tool = core::findProgram("gio", std::string());
  const QStringList types = mimeTypes();
  // gio's messages untranslated, so that its answer can be read.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  // LANGUAGE is dropped too, since gettext can prefer it over LC_ALL when choosing the message
  // language.
  environment.remove(QStringLiteral("LANGUAGE"));
  std::vector<std::unique_ptr<QProcess>> queries;
  // One process is pushed per type even without gio, so queries stays index-aligned with types for
  // the loop below.
  for (const QString& type : types) {
    queries.push_back(std::make_unique<QProcess>());
    queries.back()->setProcessEnvironment(environment);
    if (!tool.empty()) queries.back()->start(QString::fromStdString(tool), {QStringLiteral("mime"), type});
  }
  for (qsizetype i = 0; i < types.size(); ++i) {
    QProcess& query = *queries[size_t(i)];
    QString opener;
    if (!tool.empty() && query.waitForFinished(kQueryPatienceMs) && query.exitCode() == 0)
      opener = openerOf(query.readAllStandardOutput());
    // A timeout, a failed exit or an unreadable answer leaves "" here, and so does one of the
    // program's own entries, so offer never puts the program ahead of itself.
    openers.insert(types[i], opener.startsWith(ownPrefix) ? QString() : opener);
  }
  return openers;
}

void takeBack(const QString& ownPrefix, const QStringList& acting) {
  MimeAppsList list(MimeAppsList::userListPath());
  const QMap<QString, QString> recorded = readRecord();
  for (const QString& type : mimeTypes()) {
    const QString opener = recorded.value(type);
    // offer records only the openers it appended itself, so removing the recorded one leaves an
    // opener the user had listed before.
    QStringList added = without(list.entries(MimeAppsList::kAdded, type), ownPrefix);
    if (!opener.isEmpty()) added.removeAll(opener);
    list.setEntries(MimeAppsList::kAdded, type, added);
    QStringList defaults = list.entries(MimeAppsList::kDefaults, type);
    // Only the acting entries leave the defaults; other names there, the program's own included,
    // stay.
    defaults.removeIf([&](const QString& name) { return acting.contains(name); });
    list.setEntries(MimeAppsList::kDefaults, type, defaults);
  }
  list.save();
  writeRecord({});
}

void offer(const QStringList& entries, const QStringList& acting, const QMap<QString, QString>& openers) {
  MimeAppsList list(MimeAppsList::userListPath());
  QMap<QString, QString> recorded;
  // The entries that open the file come first; the acting ones follow an opener, never stand alone.
  QStringList opening = entries, actingOffered;
  // Both lists keep the order of entries: entries [orabel-open, orabel-speak] with acting
  // [orabel-speak] give opening [orabel-open] and actingOffered [orabel-speak].
  opening.removeIf([&](const QString& name) { return acting.contains(name); });
  for (const QString& name : entries)
    if (acting.contains(name)) actingOffered << name;
  for (const QString& type : mimeTypes()) {
    const QString opener = openers.value(type);
    QStringList added = list.entries(MimeAppsList::kAdded, type);
    // Acting entries are offered only when something that opens the file goes before them: the
    // resolved opener or one of the program's opening entries.
    const bool offersActing = !actingOffered.isEmpty() && (!opener.isEmpty() || !opening.isEmpty());
    // Appended and recorded only when absent, so takeBack's later removal cannot take away one the
    // user had added.
    if (offersActing && !opener.isEmpty() && !added.contains(opener)) {
      added << opener;
      recorded.insert(type, opener);
    }
    // Appended after what the list already holds for the type, which takeBack has just cleared of
    // the program's entries.
    added << opening;
    if (offersActing) added << actingOffered;
    list.setEntries(MimeAppsList::kAdded, type, added);
  }
  list.save();
  // Replaces the whole record; when no opener was appended the file is deleted.
  writeRecord(recorded);
}

}  // namespace DesktopOpeners

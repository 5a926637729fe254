#include "settings/desktop_openers.h"

#include <core/atomic_file.h>
#include <core/process.h>
#include <core/text_codec.h>
#include <core/user_folders.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <memory>
#include <vector>

#include "settings/desktop_verb_entries.h"
#include "settings/mime_apps_list.h"

namespace DesktopOpeners {
namespace {

constexpr int kQueryPatienceMs = 30000;

// The defaults this program recorded for the user ("type=entry" lines), so that taking the
// entries back removes exactly those and no choice the user made since.
QString recordPath() {
  return QFile::decodeName((core::userDataFolder() / "orabel" / "desktop-defaults.list").c_str());
}

QMap<QString, QString> readRecord() {
  QMap<QString, QString> recorded;
  QFile file(recordPath());
  if (!file.open(QIODevice::ReadOnly)) return recorded;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals > 0) recorded.insert(line.left(equals), line.mid(equals + 1));
  }
  return recorded;
}

void writeRecord(const QMap<QString, QString>& recorded) {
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

}  // namespace

QStringList mimeTypes() {
  return QString::fromLatin1(DesktopVerbEntries::kMimeTypes).split(u';', Qt::SkipEmptyParts);
}

QMap<QString, QString> defaultsNow(const QString& ownPrefix) {
  QMap<QString, QString> defaults;
  const std::string tool = core::findProgram("xdg-mime", std::string());
  const QStringList types = mimeTypes();
  // The queries run side by side: each is a script that reads the desktop's lists anew.
  std::vector<std::unique_ptr<QProcess>> queries;
  for (const QString& type : types) {
    queries.push_back(std::make_unique<QProcess>());
    if (!tool.empty())
      queries.back()->start(QString::fromStdString(tool),
                            {QStringLiteral("query"), QStringLiteral("default"), type});
  }
  for (qsizetype i = 0; i < types.size(); ++i) {
    QProcess& query = *queries[size_t(i)];
    QString answer;
    if (!tool.empty() && query.waitForFinished(kQueryPatienceMs) && query.exitCode() == 0)
      answer = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    defaults.insert(types[i], answer.startsWith(ownPrefix) ? QString() : answer);
  }
  return defaults;
}

void offer(const QString& ownPrefix, const QStringList& entries, const QStringList& acting,
           const QMap<QString, QString>& before) {
  MimeAppsList list(MimeAppsList::userListPath());
  QMap<QString, QString> recorded = readRecord();
  for (const QString& type : mimeTypes()) {
    list.setEntries(MimeAppsList::kAdded, type,
                    without(list.entries(MimeAppsList::kAdded, type), ownPrefix) + entries);
    QStringList defaults = list.entries(MimeAppsList::kDefaults, type);
    defaults.removeIf([&](const QString& name) { return acting.contains(name); });
    if (entries.isEmpty()) {
      if (recorded.contains(type) && defaults == QStringList{recorded.value(type)}) defaults.clear();
      recorded.remove(type);
    } else if (defaults.isEmpty() && !before.value(type).isEmpty()) {
      defaults << before.value(type);
      recorded.insert(type, before.value(type));
    }
    list.setEntries(MimeAppsList::kDefaults, type, defaults);
  }
  list.save();
  writeRecord(recorded);
}

}  // namespace DesktopOpeners

// What the desktop's tools answer for the document types: the default GIO resolves (`gio mime`,
// through aliases and parent types) with every entry it lists, and the default `xdg-mime`
// reports. All queries of one round run side by side.
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <memory>
#include <vector>

#include "settings/desktop_openers.h"

struct DesktopAnswers {
  QMap<QString, QString> gioDefault;  // "" where GIO names none
  QMap<QString, QString> gioListed;   // everything `gio mime` printed
  QMap<QString, QString> xdgDefault;  // "" where xdg-mime names none
};

class DesktopTools {
 public:
  DesktopAnswers ask() {
    const QStringList types = DesktopOpeners::mimeTypes();
    const QByteArray xdgInputs = xdgMimeInputs();
    const bool xdgKnown = xdgAnswers_.contains(xdgInputs);
    std::vector<std::unique_ptr<QProcess>> gio, xdg;
    for (const QString& type : types) {
      gio.push_back(start("gio", {"mime", type}));
      if (!xdgKnown) xdg.push_back(start("xdg-mime", {"query", "default", type}));
    }
    DesktopAnswers answers;
    for (qsizetype i = 0; i < types.size(); ++i) {
      const QString said = finish(*gio[size_t(i)]);
      answers.gioListed[types[i]] = said;
      const QString first = said.section('\n', 0, 0);
      answers.gioDefault[types[i]] =
          first.startsWith("Default application") ? first.section(": ", -1).trimmed() : QString();
      if (!xdgKnown) xdgAnswers_[xdgInputs][types[i]] = finish(*xdg[size_t(i)]).trimmed();
    }
    answers.xdgDefault = xdgAnswers_.value(xdgInputs);
    return answers;
  }

  // How often xdg-mime was run (a round asks it for every type).
  int xdgRounds() const { return int(xdgAnswers_.size()); }

 private:
  static std::unique_ptr<QProcess> start(const char* tool, const QStringList& arguments) {
    auto run = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    environment.remove("LANGUAGE");
    run->setProcessEnvironment(environment);
    run->start(QStandardPaths::findExecutable(tool), arguments);
    return run;
  }
  static QString finish(QProcess& run) {
    if (!run.waitForFinished(120000)) return "(no answer)";
    return QString::fromUtf8(run.readAllStandardOutput());
  }

  static QStringList folders(const char* variable) {
    return qEnvironmentVariable(variable).split(':', Qt::SkipEmptyParts);
  }

  // Everything xdg-mime's query on a generic desktop reads: the [Default Applications] of the
  // mimeapps.list files, the applications folders' defaults.list and mimeinfo.cache, and the
  // entries' MimeType and InitialPreference lines. xdg-mime runs again only when one of these
  // changed: it reads nothing else, and it takes seconds on a busy machine.
  static QByteArray xdgMimeInputs() {
    QCryptographicHash digest(QCryptographicHash::Sha256);
    auto lists = [&](const QString& folder) {
      for (const QString& name : QDir(folder).entryList({"*mimeapps.list"}, QDir::Files)) {
        bool inDefaults = false;
        digest.addData((folder + "/" + name + "\n").toUtf8());
        for (const QByteArray& line : readAll(folder + "/" + name).split('\n')) {
          if (line.startsWith('[')) inDefaults = line.trimmed() == "[Default Applications]";
          if (inDefaults) digest.addData(line + "\n");
        }
      }
    };
    for (const QString& folder : folders("XDG_CONFIG_HOME") + folders("XDG_CONFIG_DIRS")) lists(folder);
    for (const QString& data : folders("XDG_DATA_HOME") + folders("XDG_DATA_DIRS")) {
      const QString applications = data + "/applications";
      lists(applications);
      for (const char* name : {"defaults.list", "mimeinfo.cache"})
        digest.addData(QByteArray(name) + readAll(applications + "/" + name));
      for (const QString& name : QDir(applications).entryList({"*.desktop"}, QDir::Files)) {
        QByteArray read;
        for (const QByteArray& line : readAll(applications + "/" + name).split('\n'))
          if (line.startsWith("MimeType=") || line.startsWith("InitialPreference=")) read += line + "\n";
        if (!read.isEmpty()) digest.addData((applications + "/" + name + "\n").toUtf8() + read);
      }
    }
    return digest.result();
  }
  static QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QMap<QByteArray, QMap<QString, QString>> xdgAnswers_;
};

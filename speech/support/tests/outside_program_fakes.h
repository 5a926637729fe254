// Helpers of the outside-program tests: a private folder, stand-in programs written as small
// scripts, and environment variables set for one test.
#pragma once

#include <qt_scratch_files.h>
#include <scoped_environment.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace outside_program_fakes {

// A fresh folder of its own under the test's scratch folder.
inline QString freshFolder(const QString& name) {
  QDir folder(testmain::scratchPath(name));
  folder.removeRecursively();
  folder.mkpath(QStringLiteral("."));
  return folder.absolutePath();
}

// An executable script `name` in `folder` that runs `body` after recording its arguments,
// NUL-separated, in "<its path>.args", which appears only once it is complete. Its arguments are
// only ever expanded as "$@".
inline QString writeRecordingProgram(const QString& folder, const QString& name,
                                     const QByteArray& body = {}) {
  QString path = folder + QStringLiteral("/") + name;
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args.part\" && /bin/mv \"$0.args.part\" \"$0.args\"\n" +
             body + "\n");
  file.close();
  file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
  return path;
}

// The arguments a recording program was started with; empty when it never ran.
inline QStringList recordedArguments(const QString& programPath) {
  QFile file(programPath + QStringLiteral(".args"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList arguments;
  for (const QByteArray& argument : file.readAll().split('\0')) arguments << QString::fromUtf8(argument);
  arguments.removeLast();  // after the last terminator
  return arguments;
}

inline bool hasRun(const QString& programPath) {
  return QFile::exists(programPath + QStringLiteral(".args"));
}

using ::ScopedEnvironment;

}  // namespace outside_program_fakes

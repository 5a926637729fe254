// The scratch folder helpers of scratch_files.h for tests that work with Qt's paths and bytes.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace testmain {

// The scratch folder's absolute path with a trailing "/"; the folder exists on return.
inline QString scratchFolder() {
  QDir folder(qEnvironmentVariable("ORABEL_TEST_SCRATCH"));
  folder.mkpath(QStringLiteral("."));
  return folder.absolutePath() + QStringLiteral("/");
}

// `name` inside the scratch folder, as an absolute path.
inline QString scratchPath(const QString& name) { return scratchFolder() + name; }

// The whole file; empty when it cannot be read.
inline QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the file hold exactly `bytes`; false when it cannot be written.
inline bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace testmain

/*
 * Chooses the folder where a file dialog starts and remembers the folder of the last file chosen
 * or opened.
 */
#include "shell/dialog_folders.h"

#include <QDir>
#include <QFileInfo>

QString DialogFolders::startFolder(const QString& documentPath) const {
  if (!documentPath.isEmpty()) return QFileInfo(documentPath).absolutePath();
  return last_.isEmpty() ? QDir::homePath() : last_;
}

void DialogFolders::remember(const QString& path) {
  // An empty path, as when the document is cleared, keeps the folder remembered before.
  if (!path.isEmpty()) last_ = QFileInfo(path).absolutePath();
}

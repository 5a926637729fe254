#include "shell/open_document.h"

#include <QFileInfo>

void OpenDocument::open(const QString& path, LineEnds::Style lineEnds) {
  path_ = path;
  scriptDocument_.clear();
  lineEnds_ = lineEnds;
}

QString OpenDocument::scriptFolder() const {
  const QString document = scriptDocument_.isEmpty() ? path_ : scriptDocument_;
  return document.isEmpty() ? QString() : QFileInfo(document).absolutePath();
}

#include "shell/open_document.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace {

QByteArray fingerprintOf(const QString& text) {
  return QCryptographicHash::hash(
      QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))),
      QCryptographicHash::Sha256);
}

}  // namespace

void OpenDocument::open(const QString& path, LineEnds::Style lineEnds, DocumentImport::DocumentKind kind,
                        const QString& text) {
  path_ = path;
  scriptDocument_.clear();
  lineEnds_ = lineEnds;
  kind_ = kind;
  fingerprint_ = path.isEmpty() ? QByteArray() : fingerprintOf(text);
}

void OpenDocument::saved(const QString& text) {
  if (!path_.isEmpty()) fingerprint_ = fingerprintOf(text);
}

bool OpenDocument::unchanged(const QString& editorText) const {
  return !path_.isEmpty() && fingerprint_ == fingerprintOf(editorText);
}

QString OpenDocument::scriptFolder() const {
  const QString document = scriptDocument_.isEmpty() ? path_ : scriptDocument_;
  return document.isEmpty() ? QString() : QFileInfo(document).absolutePath();
}

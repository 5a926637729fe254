/*
 * Tells whether the editor's text still matches its document without keeping a copy of it, by
 * keeping SHA-256 fingerprints: fingerprint_ of the text as opened or saved under a path, and
 * kept_ of the text as last opened with a path, loaded or saved. open and saved set them (saved
 * only while a path is set), loaded moves only kept_, and unchanged and edited compare the
 * editor's current text with fingerprint_ and kept_.
 */
#include "shell/open_document.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace {

// Hashes the raw UTF-16 code units, so two texts match only when every unit matches.
QByteArray fingerprintOf(const QString& text) {
  return QCryptographicHash::hash(
      QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))),
      QCryptographicHash::Sha256);
}

}  // namespace

void OpenDocument::open(const QString& path, LineEnds::Style lineEnds, DocumentImport::DocumentKind kind,
                        const QString& text, bool utf8Mark) {
  path_ = path;
  scriptDocument_.clear();
  lineEnds_ = lineEnds;
  kind_ = kind;
  utf8Mark_ = utf8Mark;
  fingerprint_ = path.isEmpty() ? QByteArray() : fingerprintOf(text);
  if (!path.isEmpty()) kept_ = fingerprint_;
}

void OpenDocument::saved(const QString& text) {
  if (path_.isEmpty()) return;
  fingerprint_ = fingerprintOf(text);
  kept_ = fingerprint_;
}

void OpenDocument::loaded(const QString& text) {
  kept_ = fingerprintOf(text);
}

bool OpenDocument::edited(const QString& editorText) const {
  if (path_.isEmpty() && editorText.isEmpty()) return false;
  return kept_ != fingerprintOf(editorText);
}

bool OpenDocument::unchanged(const QString& editorText) const {
  return !path_.isEmpty() && fingerprint_ == fingerprintOf(editorText);
}

QString OpenDocument::scriptFolder() const {
  const QString document = scriptDocument_.isEmpty() ? path_ : scriptDocument_;
  return document.isEmpty() ? QString() : QFileInfo(document).absolutePath();
}

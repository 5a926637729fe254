// The document behind the editor: its path and the line ends saving it writes, and the document
// a script opened (or a batch conversion renders), beside which the script's sounds are found.
#pragma once

#include <QByteArray>
#include <QString>

#include "documents/document_import.h"
#include "documents/line_ends.h"

class OpenDocument {
 public:
  // "" while the editor holds no document.
  const QString& path() const { return path_; }
  LineEnds::Style lineEnds() const { return lineEnds_; }
  // What the document was read as, which decides how it is saved.
  DocumentImport::DocumentKind kind() const { return kind_; }
  // The file began with the UTF-8 byte-order mark, which saving writes back.
  bool utf8Mark() const { return utf8Mark_; }
  // The editor holds the document at `path` now ("" for none), read as `kind`, as `text`; a
  // script's document is forgotten. Forgetting the path keeps what the editor's text is compared
  // with, so text edited before stays edited.
  void open(const QString& path, LineEnds::Style lineEnds, DocumentImport::DocumentKind kind,
            const QString& text, bool utf8Mark = false);
  // The editor's text is still the document's text as it was opened or last saved.
  bool unchanged(const QString& editorText) const;
  // The document now holds `text`.
  void saved(const QString& text);
  // The editor now holds `text`, read from files that keep it: nothing of it is lost if it goes.
  void loaded(const QString& text);
  // The editor's text differs from what was last opened, loaded or saved, and would be lost if
  // it went: an empty editor without a document never is.
  bool edited(const QString& editorText) const;

  // The document a script opened, or the one a batch conversion renders; "" for none.
  void setScriptDocument(const QString& path) { scriptDocument_ = path; }
  // The folder the running script's sounds are looked up in: its own document's, else the
  // editor's document's; "" without either.
  QString scriptFolder() const;

 private:
  QString path_;
  QString scriptDocument_;
  LineEnds::Style lineEnds_ = LineEnds::Style::Lf;
  DocumentImport::DocumentKind kind_ = DocumentImport::DocumentKind::Text;
  bool utf8Mark_ = false;
  QByteArray fingerprint_;  // of the text as opened, so a large document is not kept twice
  QByteArray kept_;         // of the text as last opened, loaded or saved, with or without a path
};

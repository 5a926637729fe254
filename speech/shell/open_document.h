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
  // The editor holds the document at `path` now ("" for none), read as `kind`, as `text`; a
  // script's document is forgotten.
  void open(const QString& path, LineEnds::Style lineEnds, DocumentImport::DocumentKind kind,
            const QString& text);
  // The editor's text is still the document's text as it was opened or last saved.
  bool unchanged(const QString& editorText) const;
  // The document now holds `text`.
  void saved(const QString& text);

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
  QByteArray fingerprint_;  // of the text as opened, so a large document is not kept twice
};

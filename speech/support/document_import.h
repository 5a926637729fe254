// The one document reader of the speech program: a file becomes plain text by its extension.
// .doc and .pdf go through their outside converters (document_converters.h); every other file is
// read as text (UTF-16LE after a leading FF FE, else the system's 8-bit text) and then, for
// .htm/.html and .rtf, turned from markup into plain text. Open, append, drop, start-up, the
// command line and batch conversion all read through ImportDocumentFile.
#pragma once

#include <QByteArray>
#include <QString>

#include "outside_programs.h"

namespace DocumentImport {

enum class ImportOutcome {
  Read,             // the text is the document's
  ConverterFailed,  // a .doc or .pdf could not be converted; the converter has said why, if anyone
  CannotOpen,       // a plain file could not be opened
};

struct ImportedDocument {
  ImportOutcome outcome = ImportOutcome::CannotOpen;
  QString text;
};

// Does not test whether the file exists: callers decide what a missing file means. `priority`
// is the PDF converter's.
ImportedDocument ImportDocumentFile(const QString& path, KelStartProgram::Priority priority);

// A text file's bytes as text: more than two bytes starting with FF FE are UTF-16LE after the
// mark; anything else, UTF-8 included, is the system's 8-bit text, decoded whole.
QString DecodeTextFileBytes(const QByteArray& bytes);

}  // namespace DocumentImport

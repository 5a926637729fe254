// The one document reader of the speech program: a file becomes plain text by its first bytes
// and its extension. A file starting with "{\rtf" is rich text whatever its name; otherwise .doc
// and .pdf go through their outside converters (document_converters.h) and every other file is
// read as text (UTF-16LE after a leading FF FE, else the system's 8-bit text, after a UTF-8 mark
// EF BB BF if there is one: the mark is no character of the text) and then, for
// .htm/.html and .rtf, turned from markup into plain text. Only regular files are documents, and
// a file is refused before it is read when it could not fit the editor or is plainly not text.
// Open, append, drop, start-up, the command line and batch conversion all read through
// ImportDocumentFile; a script's OPEN line reads its text file through ReadTextFile, and its sounds
// and documents are checked with NotRegularFileReason, so every path is checked in one place.
#pragma once

#include <QByteArray>
#include <QString>

#include "documents/line_ends.h"
#include "support/outside_programs.h"

namespace DocumentImport {

enum class ImportOutcome {
  Read,             // the text is the document's
  ConverterFailed,  // a .doc or .pdf could not be converted; the converter has said why, if anyone
  CannotOpen,       // a plain file could not be opened
  Refused,          // not a document: a folder, device or pipe, too large, or not text; see `refusal`
};

// What a document was read as: its signature first, then its extension.
enum class DocumentKind { Text, Html, Rtf, Doc, Pdf };

struct ImportedDocument {
  ImportOutcome outcome = ImportOutcome::CannotOpen;
  DocumentKind kind = DocumentKind::Text;
  QString text;                                    // with the editor's CR LF line ends, whatever the file had
  LineEnds::Style lineEnds = LineEnds::Style::Lf;  // the file's own, for writing it back
  bool utf8Mark = false;  // the file began with the UTF-8 byte-order mark, dropped from `text`
  QString refusal;        // why a Refused file is no document, one sentence naming the file
  QString reason;         // the same without the file's name and untranslated: "a pipe, not a document"
};

// Does not test whether the file exists: callers decide what a missing file means. `priority`
// is the PDF converter's. A device, pipe or folder is never opened for reading, so it cannot
// block or run on.
ImportedDocument ImportDocumentFile(const QString& path, KelStartProgram::Priority priority);

// The file read as text as it stands, whatever its signature or extension (markup stays markup),
// with the same refusals as ImportDocumentFile.
ImportedDocument ReadTextFile(const QString& path);

// Why `path` names no regular file ("a folder, not a document", "a device, not a document"...),
// found by opening it without waiting, so a pipe with no writer or a device cannot hold the
// caller; "" for a regular file and for one that cannot be opened, which the caller's own
// opening then reports.
QString NotRegularFileReason(const QString& path);

// A text file's bytes as text: more than two bytes starting with FF FE are UTF-16LE after the
// mark, starting with FE FF UTF-16BE; anything else, UTF-8 included, is the system's 8-bit text,
// decoded whole (the caller takes a UTF-8 mark off first).
QString DecodeTextFileBytes(const QByteArray& bytes);

}  // namespace DocumentImport

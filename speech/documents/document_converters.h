// The outside converters of the document import: word-processor documents (.doc) are read with
// "antiword" and written with "abiword", PDF files are read with "pdftotext", each found in the
// program folder first, then on PATH, and started with an argument vector. Their output goes to a file in a
// fresh folder of the system's temporary folder, removed after use. Results are 0 for success and -1 for
// failure. Everything here runs on the user-interface thread; events keep being processed while a converter
// runs.
#pragma once

#include <QString>
#include <cstdint>

#include "support/outside_programs.h"

namespace DocumentImport {

inline constexpr const char* kDocReaderName = "antiword";
inline constexpr const char* kDocWriterName = "abiword";
inline constexpr const char* kPdfConverterName = "pdftotext";

// The text of a .doc file, its paragraphs and manual line breaks ending in CR LF and its curly
// double quotes made straight. `text` is emptied first. A word processor's .doc that holds rich
// text (as the writer below makes them) is read as rich text. A missing reader, and a document it
// cannot read, are reported in a box.
int16_t ReadDocText(const QString& path, QString& text);

// Writes the text as a word-processor document (rich text, which word processors open as a .doc).
// The old file is replaced only by a whole new one: a failed conversion leaves it as it was. A
// missing writer, and a failure, are reported in a box.
int16_t SaveDocText(const QString& path, const QString& text);

// The text of a PDF file without its page breaks (form feeds). `text` changes only when the
// converter's output was read. A missing converter, and a document it cannot read, are reported in
// a box.
int16_t ReadPdfText(const QString& path, QString& text, KelStartProgram::Priority priority);

// The word processor's document text cleaned for speaking: LF removed, CR made CR LF, the manual
// line break (vertical tab) made CR LF, curly double quotes made straight.
QString CleanDocText(QString text);

}  // namespace DocumentImport

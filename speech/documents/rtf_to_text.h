// Plain text of a rich text document, for the document import of the shell (open, drop, batch
// conversion, command line).
#pragma once

#include <QString>

namespace KelRTF {

// The text of `rtfText` with every line break as CR LF: paragraph ends, soft line breaks (two in a
// row count as one break) and, for text that is not rich text at all, its own CR, LF or CR LF.
// `rtfText` is emptied, so a large document is not held twice.
QString RtfToText(QString& rtfText);

}  // namespace KelRTF

// Line ends between the editor and files. The editor's line end is CR LF; text from outside may
// end its lines with LF (Linux), a lone CR or CR LF. Text enters the editor with CR LF only, and a
// document is written back with the line ends it was read with.
#pragma once

#include <QString>

namespace LineEnds {

enum class Style { Lf, CrLf, Cr };

// Every LF, lone CR and CR LF of `text` as CR LF.
QString ToEditor(const QString& text);
// The style of the first line end in `text`; Lf, the style of a new file here, when it has none.
Style Detect(const QString& text);
// Editor text (CR LF) with each CR LF written in `style`.
QString FromEditor(const QString& text, Style style);

}  // namespace LineEnds

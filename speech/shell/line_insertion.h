// Placing whole lines in the editor text: the start of the caret's line, and the "#VOICE" line
// that the quick voice selection inserts or replaces there.
#pragma once

#include <QString>

namespace LineInsertion {

inline constexpr qsizetype kLineBreakLength = 2;  // CR LF

// The start of the line holding `caret`: just after the last CR LF lying wholly within the first
// `caret` characters, or 0.
qsizetype CaretLineStart(const QString& text, qsizetype caret);

// `text` with `line` (ending in CR LF) put at the caret line starting at `lineStart`: it replaces
// that line when the line starts with "#VOICE" (letter case counts), else goes before it.
QString WithVoiceLine(const QString& text, qsizetype lineStart, const QString& line);

}  // namespace LineInsertion

/*
 * Finds the start of the caret's line by searching backwards for CR LF, and splices a voice line
 * in there, replacing a line that already starts with "#VOICE".
 */
#include "shell/line_insertion.h"

#include <algorithm>

namespace LineInsertion {

namespace {
const QString kLineBreak = QStringLiteral("\r\n");
}

qsizetype CaretLineStart(const QString& text, qsizetype caret) {
  caret = std::clamp<qsizetype>(caret, 0, text.size());
  if (caret < kLineBreakLength) return 0;
  // The search starts two characters before the caret, so a break counts only if it ends at or
  // before the caret. For "ab\r\ncd", caret 4 finds the break at 2 and gives 4; caret 3, between
  // CR and LF, finds none and gives 0.
  const qsizetype lastBreak = text.lastIndexOf(kLineBreak, caret - kLineBreakLength);
  return lastBreak < 0 ? 0 : lastBreak + kLineBreakLength;
}

QString WithVoiceLine(const QString& text, qsizetype lineStart, const QString& line) {
  // Taking six characters from a shorter remainder gives fewer than six, so the comparison fails.
  // A replaced line is dropped through its CR LF, or to the end of the text when it is the last
  // line.
  if (QStringView(text).mid(lineStart, 6) != QLatin1String("#VOICE"))
    return text.left(lineStart) + line + text.mid(lineStart);
  const qsizetype lineBreak = text.indexOf(kLineBreak, lineStart);
  if (lineBreak < 0) return text.left(lineStart) + line;
  return text.left(lineStart) + line + text.mid(lineBreak + kLineBreakLength);
}

}  // namespace LineInsertion

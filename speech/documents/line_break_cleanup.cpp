/*
 * Joins lines broken inside a sentence. Each CR LF is looked at once, left to right, and is either
 * replaced by a space or kept. The choice rests on three characters: the one before the break, the
 * first of the line it ends, and the first of the next line.
 */
#include "documents/line_break_cleanup.h"

#include <QStringList>

#include "documents/text_file_lines.h"

namespace LineBreakCleanup {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
const QString kEmptyLine = QStringLiteral("\r\n\r\n");

bool startsIndentedOrKeywordLine(QChar c) {
  return c == u'\t' || c == u' ' || c == u'#' || c == u'\r';
}

bool endsSentence(QChar c) {
  return c == u'?' || c == u'.' || c == u'!' || c == u'\n' || c == u'"' || c == u')';
}

}  // namespace

void RemoveInappropriateReturns(QString& text, Form form) {
  if (text.isEmpty()) return;
  // Repeats until nothing changes, because one pass over a run of breaks only halves it; four CR
  // LF in a row become two, then one.
  if (form == Form::Hard) {
    qsizetype before;
    do {
      before = text.size();
      text.replace(kEmptyLine, kLineBreak);
    } while (text.size() != before);
  }

  const qsizetype n = text.size();
  // The first character of the line that the next examined break ends.
  QChar prev = text[0];
  qsizetype start = 0;
  QStringList pieces;
  pieces.reserve(100);
  qsizetype cr;
  while ((cr = text.indexOf(kLineBreak, start)) >= 0) {
    // Two characters at least before the CR and after the LF.
    const bool examined = cr > 1 && cr < n - 3;
    bool joined = false;
    if (examined) {
      const QChar after = text[cr + 2];
      // Example: "one\r\ntwo" gives "one two", while a break after "end." or before an indented
      // line stays, as does every break ending a line that starts with '#'.
      joined = !startsIndentedOrKeywordLine(after) && prev != u'#' && !endsSentence(text[cr - 1]);
      prev = after;
    }
    if (joined)
      pieces.append(text.mid(start, cr - start) + u' ');
    else
      pieces.append(text.mid(start, cr + 2 - start));
    start = cr + 2;
  }
  pieces.append(text.mid(start));
  // The last piece is what follows the final break, or the whole text when it has none.
  text = TextFileLines::TrimSpaces(pieces.join(QString()));
}

}  // namespace LineBreakCleanup

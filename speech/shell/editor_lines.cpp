/*
 * Builds the lines the shell puts into Text1 at the caret's line. Both inserters find that line's
 * start with LineInsertion, rebuild the whole text around it, then place the caret, scroll and
 * focus the editor; PlayLine only formats a line for them to insert.
 */
#include "shell/editor_lines.h"

#include "editor/text_control.h"
#include "shell/line_insertion.h"

void InsertLineAtCaret(Text& editor, const QString& text) {
  const QString current = editor.text();
  const qsizetype start = LineInsertion::CaretLineStart(current, editor.SelStart());
  editor.setText(current.left(start) + text + current.mid(start));
  // The caret stops kLineBreakLength short of the inserted text's end, so it sits before the last
  // line's break. For example, 9 characters inserted at position 10 put the caret at 19 minus
  // kLineBreakLength.
  editor.setSelStart(static_cast<int>(start + text.size() - LineInsertion::kLineBreakLength));
  editor.ScrollToActualPos();
  editor.SetFocus();
}

void InsertVoiceLine(Text& editor, const QString& voiceName) {
  const QString line = QStringLiteral("#VOICE ") + voiceName + QStringLiteral("\r\n");
  const QString current = editor.text();
  const qsizetype start = LineInsertion::CaretLineStart(current, editor.SelStart());
  editor.setText(LineInsertion::WithVoiceLine(current, start, line));
  // Unlike InsertLineAtCaret, the caret goes past the new line's break, to the start of the line
  // that follows it.
  editor.setSelStart(static_cast<int>(start + line.size()));
  editor.ScrollToActualPos();
  editor.SetFocus();
}

QString PlayLine(const QString& path) {
  return QStringLiteral("#PLAY \"") + path + QStringLiteral("\"\r\n");
}

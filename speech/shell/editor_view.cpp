/*
 * Serves the speech controller's editor port from the window. Each call reads or moves Text1, or
 * reads the tracking check box.
 */
#include "shell/editor_view.h"

#include "shell/form1.h"

void EditorView::placeCaretAtLine(int32_t line, bool scroll) {
  Text& editor = *window_.controls().Text1;
  // The line index becomes a character position, and the caret goes there with no selection length
  // set.
  editor.setSelStart(editor.GetPosStartFromLineIndex(line));
  if (scroll) editor.ScrollToActualPos();
}

void EditorView::selectWord(int32_t start, int32_t length) {
  Text& editor = *window_.controls().Text1;
  editor.setSelStart(start);
  editor.setSelLength(length);
  editor.ScrollToActualPos();
}

QString EditorView::editorText() const {
  return window_.controls().Text1->text();
}

int32_t EditorView::caretLine() const {
  return window_.controls().Text1->GetCurrentLineIndex();
}

int32_t EditorView::editorLineCount() const {
  return window_.controls().Text1->LineCount();
}

bool EditorView::caretTracking() const {
  // Only a value of exactly 1 counts as tracking; any other value counts as off.
  return window_.controls().CheckTracking->value() == 1;
}

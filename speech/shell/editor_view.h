// The editor as the speech controller sees it: its text, the caret's line, the spoken word's
// selection and whether the caret follows the speech (the tracking check box).
#pragma once

#include "controller/controller_ports.h"

class Form1;

class EditorView : public EditorViewPort {
 public:
  explicit EditorView(Form1& window) : window_(window) {}

  // The caret to the start of editor line `line`, scrolled into view when asked.
  void placeCaretAtLine(int32_t line, bool scroll = true) override;
  void selectWord(int32_t start, int32_t length) override;
  QString editorText() const override;
  int32_t caretLine() const override;
  int32_t editorLineCount() const override;
  bool caretTracking() const override;

 private:
  Form1& window_;
};

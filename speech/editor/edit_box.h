// A multi-line edit box with the platform edit box's text model, over QPlainTextEdit.
//
// Offsets count the program's text: a line break is CR LF and counts as two characters; a CR or
// an LF on its own is an ordinary character of its line (the document shows it as a private-use
// character). Lines are the logical lines between line breaks. The text limit binds typing,
// pasting and replaceSel, not setText.
#pragma once

#include <QPlainTextEdit>
#include <QString>

class EditBox : public QPlainTextEdit {
 public:
  static constexpr int kDefaultLimit = 30000;

  explicit EditBox(bool wordWrap, QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);  // caret to the start, undo history cleared
  int length() const;

  // Selection as start and end offsets (start <= end).
  void getSel(int& start, int& end) const;
  void setSel(int start, int end);  // the caret goes to `end`; clamped to the text
  // Replaces the selection (or inserts at the caret) as one undoable step, cut to the limit; the
  // caret ends after the inserted text. Works on a read-only box too.
  void replaceSel(const QString& text);

  int limitText() const { return limit_; }
  void setLimitText(int maxChars);  // 0 lifts the limit to the largest

  int lineCount() const;
  int lineFromChar(int offset) const;  // -1: the line of the selection start
  int lineIndex(int line) const;       // -1: the caret's line; -1 back when there is no such line
  int lineLength(int offset) const;    // of the line holding `offset`; -1: see the .cpp
  QString line(int line) const;        // "" past the last line
  int firstVisibleLine() const;        // screen lines when wrapping
  void scrollCaret() { ensureCursorVisible(); }

  // Conversions between offsets and document positions.
  int offsetOf(int position) const;
  int positionOf(int offset) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  int room() const;  // characters that may still be added in place of the selection
  // Lines longer than this keep their shaped text between uses.
  static constexpr int kKeptLayoutLength = 4096;
  // Has the long lines among those the change touched keep their layouts.
  void keepLongLineLayouts(int position, int added);
  int limit_ = kDefaultLimit;
};

// The document's stand-ins for a lone CR and a lone LF.
inline constexpr char16_t kLoneCr = 0xE00D;
inline constexpr char16_t kLoneLf = 0xE00A;

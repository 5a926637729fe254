#include "editor/edit_box.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

#include "support/editor_capacity.h"

namespace {

// Program text to document text: CR LF ends a block, a lone CR or LF becomes its stand-in.
QString toDocument(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      out += u'\n';
      ++i;
    } else if (c == u'\r') {
      out += QChar(kLoneCr);
    } else if (c == u'\n') {
      out += QChar(kLoneLf);
    } else {
      out += c;
    }
  }
  return out;
}

QString fromBlock(QString text) {
  for (QChar& c : text) {
    if (c == QChar(kLoneCr)) c = u'\r';
    if (c == QChar(kLoneLf)) c = u'\n';
  }
  return text;
}

// Text arriving from the keyboard or the clipboard: any line break becomes a block break.
QString typedToDocument(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

}  // namespace

EditBox::EditBox(bool wordWrap, QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(wordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int position, int /*removed*/, int added) { keepLongLineLayouts(position, added); });
}

void EditBox::keepLongLineLayouts(int position, int added) {
  // A line's layout drops its shaped text once it is laid out, and then shapes the whole line again
  // for every caret or selection placed in it and every caret drawn: on a long line (a web page's
  // paragraph is one) each spoken word would cost as much as the line. Long lines keep theirs.
  const QTextBlock last = document()->findBlock(position + added);
  for (QTextBlock b = document()->findBlock(position); b.isValid(); b = b.next()) {
    if (b.length() > kKeptLayoutLength && b.layout()) b.layout()->setCacheEnabled(true);
    if (b == last) break;
  }
}

QString EditBox::text() const {
  QString out;
  out.reserve(static_cast<qsizetype>(length()));
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    if (b != document()->begin()) out += QLatin1String("\r\n");
    out += fromBlock(b.text());
  }
  return out;
}

void EditBox::setText(const QString& text) {
  setPlainText(toDocument(text));  // also clears the undo history
  QTextCursor c = textCursor();
  c.setPosition(0);
  setTextCursor(c);
}

int EditBox::length() const {
  return document()->characterCount() - 1 + document()->blockCount() - 1;
}

int EditBox::offsetOf(int position) const {
  QTextBlock b = document()->findBlock(position);
  if (!b.isValid()) return length();
  return position + b.blockNumber();
}

int EditBox::positionOf(int offset) const {
  if (offset <= 0) return 0;
  // Block n starts at offset position(n) + n: find the last block starting at or before `offset`.
  int lo = 0, hi = document()->blockCount() - 1;
  while (lo < hi) {
    int mid = (lo + hi + 1) / 2;
    QTextBlock b = document()->findBlockByNumber(mid);
    if (b.position() + mid <= offset)
      lo = mid;
    else
      hi = mid - 1;
  }
  QTextBlock b = document()->findBlockByNumber(lo);
  int within = offset - (b.position() + lo);
  // An offset inside or past a line break stands at the end of the line.
  return b.position() + std::min(within, b.length() - 1);
}

void EditBox::getSel(int& start, int& end) const {
  QTextCursor c = textCursor();
  start = offsetOf(c.selectionStart());
  end = offsetOf(c.selectionEnd());
}

void EditBox::setSel(int start, int end) {
  int len = length();
  if (start < 0) {
    // The platform's "-1" start removes the selection, keeping the caret.
    QTextCursor c = textCursor();
    c.clearSelection();
    setTextCursor(c);
    return;
  }
  if (end < 0 || end > len) end = len;
  start = std::min(start, len);
  QTextCursor c = textCursor();
  c.setPosition(positionOf(start));
  c.setPosition(positionOf(end), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

int EditBox::room() const {
  int start, end;
  getSel(start, end);
  return limit_ - (length() - (end - start));
}

void EditBox::replaceSel(const QString& text) {
  QString doc = toDocument(text);
  int space = std::max(0, room());
  if (text.size() > space) {
    // Cut to what fits, never in the middle of a line break.
    QString cut = text.left(space);
    if (cut.endsWith(u'\r') && text.size() > space && text[space] == u'\n') cut.chop(1);
    doc = toDocument(cut);
  }
  QTextCursor c = textCursor();
  c.insertText(doc);
  setTextCursor(c);
}

void EditBox::setLimitText(int maxChars) {
  limit_ = maxChars <= 0 ? kLargestEditorLimit : maxChars;
}

int EditBox::lineCount() const {
  return document()->blockCount();
}

int EditBox::lineFromChar(int offset) const {
  if (offset < 0) return textCursor().document()->findBlock(textCursor().selectionStart()).blockNumber();
  return document()->findBlock(positionOf(offset)).blockNumber();
}

int EditBox::lineIndex(int line) const {
  if (line < 0) line = lineFromChar(-1);
  QTextBlock b = document()->findBlockByNumber(line);
  return b.isValid() ? b.position() + line : -1;
}

int EditBox::lineLength(int offset) const {
  if (offset >= 0) return document()->findBlock(positionOf(offset)).length() - 1;
  // -1: the characters of the selection's lines that are not selected.
  int start, end;
  getSel(start, end);
  QTextBlock first = document()->findBlock(positionOf(start));
  QTextBlock last = document()->findBlock(positionOf(end));
  int lastEnd = lineIndex(last.blockNumber()) + last.length() - 1;
  return (start - lineIndex(first.blockNumber())) + (lastEnd - end);
}

QString EditBox::line(int line) const {
  QTextBlock b = document()->findBlockByNumber(line);
  return line >= 0 && b.isValid() ? fromBlock(b.text()) : QString();
}

int EditBox::firstVisibleLine() const {
  QTextBlock top = cursorForPosition(QPoint(0, 0)).block();
  if (lineWrapMode() == QPlainTextEdit::NoWrap) return top.blockNumber();
  int screenLine = 0;
  for (QTextBlock b = document()->begin(); b.isValid() && b != top; b = b.next())
    screenLine += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
  return screenLine;
}

void EditBox::keyPressEvent(QKeyEvent* event) {
  if (!isReadOnly()) {
    QString typed = event->text();
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    int adds = enter ? 2 : (!typed.isEmpty() && typed[0].isPrint()) ? static_cast<int>(typed.size()) : 0;
    if (adds > 0 && adds > room()) return;  // the box is full: the key is refused
  }
  QPlainTextEdit::keyPressEvent(event);
}

void EditBox::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly() || !source || !source->hasText()) return;
  QString doc = typedToDocument(source->text());
  int space = std::max(0, room());
  // Cut what does not fit, counting each line break as two characters.
  int used = 0;
  qsizetype keep = 0;
  while (keep < doc.size()) {
    int step = doc[keep] == u'\n' ? 2 : 1;
    if (used + step > space) break;
    used += step;
    ++keep;
  }
  QTextCursor c = textCursor();
  c.insertText(doc.left(keep));
  setTextCursor(c);
}

/*
 * Tests the Text editor through its public calls and through key, context-menu and drop events
 * sent to its current box. The editor switches between two EditBoxes with word wrap, showing box 1
 * while wrapping. The tests check offsets and line numbers that count CRLF as two characters, the
 * buffer limit and locking. They also check the wrap switch, the font, the key handlers, the
 * context-menu handler and the dropped-file handler.
 */
#include "editor/text_control.h"

#include <gtest/gtest.h>

#include <forms/keys.h>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "editor/edit_box.h"

namespace {

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editor.resize(300, 200);
    editor.show();
    editor.SetFocus();
    // Counts each Change the editor raises.
    editor.Change = [this] { ++changes; };
  }
  // The box shown now; key and mouse events go to it.
  EditBox& current() { return editor.box(editor.currentIndex()); }

  Text editor;
  int changes = 0;
};

TEST_F(TextTest, OffsetsCountCrLfAsTwoAndKeepLoneCrAndLf) {
  const QString text = "ab\r\ncd\ref\ngh";
  editor.setText(text);
  EXPECT_EQ(editor.text(), text);
  EXPECT_EQ(editor.Length(), 12);
  EXPECT_EQ(editor.SelStart(), 0);
  EXPECT_EQ(editor.LineCount(), 2);
  EXPECT_EQ(editor.GetLine(1), "cd\ref\ngh");
  EXPECT_EQ(editor.GetLineLength(1), 8);
  EXPECT_EQ(editor.GetLine(2), "");
  const struct {
    int pos;
    int line;
  } lineOfPos[] = {{0, 0}, {2, 0}, {3, 0}, {4, 1}, {6, 1}, {11, 1}, {12, 1}, {99, 1}};
  for (const auto& r : lineOfPos) EXPECT_EQ(editor.GetLineIndexFromPos(r.pos), r.line) << r.pos;
  const struct {
    int line;
    int start;
  } starts[] = {{0, 0}, {1, 4}, {2, -1}};
  for (const auto& r : starts) EXPECT_EQ(editor.GetPosStartFromLineIndex(r.line), r.start) << r.line;

  editor.setSelStart(7);
  editor.setSelLength(2);
  EXPECT_EQ(editor.SelStart(), 7);
  EXPECT_EQ(editor.SelLength(), 2);
  EXPECT_EQ(current().textCursor().selectedText(), "ef");
  EXPECT_EQ(editor.GetCurrentLineIndex(), 1);
  EXPECT_EQ(editor.GetPosStartFromLineIndex(-1), 4);
  editor.setSelStart(3);  // inside a line break: the end of the line
  EXPECT_EQ(editor.SelStart(), 2);
  EXPECT_EQ(editor.SelLength(), 0);
  // Clamped to the length, 12.
  editor.setSelStart(500);
  EXPECT_EQ(editor.SelStart(), 12);

  // Empty text still has one empty line, and a trailing CRLF opens a second.
  editor.setText("");
  EXPECT_EQ(editor.LineCount(), 1);
  EXPECT_EQ(editor.GetLine(0), "");
  EXPECT_EQ(editor.GetLineLength(0), 0);
  editor.setText("one\r\n");
  EXPECT_EQ(editor.LineCount(), 2);
}

TEST_F(TextTest, LimitBindsTypingAndInsertButNotText) {
  editor.setBufferSize(8);
  EXPECT_EQ(editor.BufferSize(), 8);
  // setText ignores the limit: all 12 characters stay.
  editor.setText("0123456789ab");
  EXPECT_EQ(editor.Length(), 12);
  editor.setText("12345");
  editor.setSelStart(5);
  // Insert is cut to the room left, 8 - 5 = 3 characters.
  editor.Insert("abcdef");
  EXPECT_EQ(editor.text(), "12345abc");
  // At the limit typing changes nothing.
  QTest::keyClicks(&current(), "zz");
  EXPECT_EQ(editor.text(), "12345abc");
  editor.setText("123456");
  editor.setSelStart(6);
  editor.Insert("\r\n\r\n");  // a line break is never cut in half
  EXPECT_EQ(editor.text(), "123456\r\n");
  // Return at the limit adds nothing; the length stays 8.
  QTest::keyClick(&current(), Qt::Key_Return);
  EXPECT_EQ(editor.Length(), 8);
  editor.setSelStart(0);
  editor.setSelLength(3);
  editor.Insert("xyz");  // the selection makes room
  EXPECT_EQ(editor.text(), "xyz456\r\n");
}

TEST_F(TextTest, LockedBoxTakesInsertButNotTyping) {
  editor.setText("abc");
  editor.setLocked(true);
  editor.setSelStart(1);
  editor.Insert("X");
  EXPECT_EQ(editor.text(), "aXbc");
  // The caret ends after the inserted text: 1 + 1.
  EXPECT_EQ(editor.SelStart(), 2);
  QTest::keyClicks(&current(), "q");
  EXPECT_EQ(editor.text(), "aXbc");
  // Locking carries over to the wrapping box.
  editor.setWordWrap(true);
  EXPECT_TRUE(current().isReadOnly());
  EXPECT_TRUE(editor.Locked());
  // Insert is one step of the undo history.
  editor.setLocked(false);
  editor.Insert("long insertion");
  // One undo takes back the whole insertion.
  current().undo();
  EXPECT_EQ(editor.text(), "aXbc");
}

TEST_F(TextTest, WrapSwitchKeepsTextAndCaretButNotSelection) {
  const QString paragraph = QString("word ").repeated(200) + "\r\nsecond";
  editor.setText(paragraph);
  editor.setSelStart(10);
  editor.setSelLength(5);
  editor.setToolTipText("tip");
  // Only the switch below is counted.
  changes = 0;
  editor.setWordWrap(true);
  EXPECT_EQ(editor.currentIndex(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(editor.text(), paragraph);
  EXPECT_EQ(editor.SelStart(), 10);
  EXPECT_EQ(editor.SelLength(), 0);
  EXPECT_EQ(editor.ToolTipText(), "");  // the tool tip stays with its box
  // The box left behind may keep its text or drop it; both pass.
  EXPECT_TRUE(editor.box(0).text().isEmpty() || editor.box(0).text() == paragraph);
  // Switching to the state already set raises no Change.
  editor.setWordWrap(true);
  EXPECT_EQ(changes, 1);

  // Lines stay logical lines while wrapping, also after typing in the wrapping box.
  EXPECT_EQ(editor.LineCount(), 2);
  EXPECT_EQ(editor.GetLine(0), QString("word ").repeated(200));
  editor.setSelStart(editor.Length());
  EXPECT_EQ(editor.GetCurrentLineIndex(), 1);
  QTest::keyClick(&current(), Qt::Key_Return);
  QTest::keyClicks(&current(), "third");
  EXPECT_EQ(editor.GetCurrentLineIndex(), 2);
  EXPECT_EQ(editor.LineCount(), 3);
  EXPECT_EQ(editor.GetLine(2), "third");
  EXPECT_EQ(editor.GetPosStartFromLineIndex(2), 1000 + 2 + 6 + 2);
  EXPECT_GT(current().document()->documentLayout()->documentSize().height(),
            editor.box(0).document()->documentLayout()->documentSize().height());

  editor.setWordWrap(false);
  // The Return typed in the wrapping box comes back as CRLF.
  EXPECT_EQ(editor.text(), paragraph + "\r\nthird");
  EXPECT_EQ(editor.SelStart(), editor.Length());
  // Switching back empties the wrapping box.
  EXPECT_TRUE(editor.box(1).text().isEmpty());
}

TEST_F(TextTest, FontFollowsBothBoxes) {
  EXPECT_EQ(editor.FontSize(), 10);  // 9.75 reads 10
  editor.setFontName("DejaVu Sans");
  editor.setFontSize(12);
  editor.setWordWrap(true);
  EXPECT_EQ(editor.FontName(), "DejaVu Sans");
  // Name and size set before the switch show in the wrapping box.
  EXPECT_EQ(current().font().pointSize(), 12);
}

TEST_F(TextTest, KeyHandlersSwallowOrChangeKeys) {
  QStringList log;
  editor.KeyDown = [&](int& keyCode, int& shift) {
    log << QString("down %1/%2").arg(keyCode).arg(shift);
    if (keyCode == forms::kVkF1 + 2) keyCode = 0;  // F3
  };
  editor.KeyPress = [&](int& keyAscii) {
    // Zeroing the character drops it, so Return adds no line break and the text is "Ab".
    if (keyAscii == 13) keyAscii = 0;
    if (keyAscii == 'a') keyAscii = 'A';
  };
  editor.KeyUp = [&](int& keyCode, int&) { log << QString("up %1").arg(keyCode); };
  QTest::keyClick(&current(), Qt::Key_F3);
  QTest::keyClick(&current(), Qt::Key_Return);
  QTest::keyClicks(&current(), "ab");
  EXPECT_EQ(editor.text(), "Ab");
  // F3 arrives as 114 with shift 0.
  EXPECT_EQ(log.first(), "down 114/0");
  // KeyUp still reports Return, 13, though KeyPress dropped its character.
  EXPECT_TRUE(log.contains("up 13"));
  EXPECT_TRUE(log.contains("down 66/0"));
}

TEST_F(TextTest, ContextMenuHandlerMayCancelTheBoxMenu) {
  int boxMenus = 0;
  for (int i = 0; i < 2; ++i) {
    // A custom menu policy turns each box's own menu into a signal that is counted.
    editor.box(i).setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&editor.box(i), &QWidget::customContextMenuRequested,
                     [&](const QPoint&) { ++boxMenus; });
  }
  bool cancel = true;
  int events = 0;
  editor.ContextMenu = [&](bool& Cancel) {
    ++events;
    // Cancel arrives false on every call.
    EXPECT_FALSE(Cancel);
    Cancel = cancel;
  };
  auto rightClick = [&] {
    QWidget* viewport = current().viewport();
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(4, 4), viewport->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(viewport, &e);
  };
  rightClick();
  EXPECT_EQ(events, 1);
  // Cancelled, the box's own menu never appeared.
  EXPECT_EQ(boxMenus, 0);
  cancel = false;
  rightClick();
  EXPECT_EQ(boxMenus, 1);
  editor.setWordWrap(true);  // the new box is subclassed, the old one released
  rightClick();
  // The third event comes from the new box, whose menu opens because cancel is now false.
  EXPECT_EQ(events, 3);
  EXPECT_EQ(boxMenus, 2);
}

TEST_F(TextTest, DropRaisesDraggedFileOnceWithTheWholeFirstPath) {
  QStringList got;
  editor.DraggedFile = [&](QString& FileName) { got << FileName; };
  // More than 300 characters, to check the path reaches the handler whole.
  const QString longPath = "/tmp/" + QString("d").repeated(300) + "/first.txt";
  auto drop = [&](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QWidget* viewport = current().viewport();
    // The drop follows a drag-enter on the same viewport, as in a real drag.
    QDragEnterEvent enter(QPoint(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent e(QPointF(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
  };
  drop({QUrl::fromLocalFile(longPath), QUrl::fromLocalFile("/tmp/b.wav"), QUrl::fromLocalFile("/tmp/c.mp3")});
  // Three files dropped give one call, with the first path.
  EXPECT_EQ(got, QStringList{longPath});
  editor.setWordWrap(true);
  drop({QUrl::fromLocalFile("/tmp/only.txt")});
  EXPECT_EQ(got, (QStringList{longPath, "/tmp/only.txt"}));
  // Dropping files inserts nothing into the text.
  EXPECT_EQ(editor.text(), "");
}

}  // namespace

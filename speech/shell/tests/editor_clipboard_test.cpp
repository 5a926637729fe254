// The editor's clipboard commands against the platform clipboard, and its own context menu.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>

#include "shell_fixture.h"

namespace {

using EditorClipboardTest = ShellTest;

// Copy leaves the editor alone: "beta" stays selected from 6, and the form's own clipboard reader
// sees the same text as the platform clipboard.
TEST_F(EditorClipboardTest, CopyCutPasteRoundTrip) {
  edit("alpha beta gamma", 6, 4);
  form->contextMenu().menuCopy->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "beta");
  EXPECT_EQ(form->companions().GetClipboardText(), "beta");
  EXPECT_EQ(caret(), 6);
  EXPECT_EQ(selected(), "beta");

  // Cutting "alpha " from the start leaves the caret at 0, where the removed text began.
  edit("alpha beta gamma", 0, 6);
  form->contextMenu().menuCut->click();
  EXPECT_EQ(text(), "beta gamma");
  EXPECT_EQ(caret(), 0);
  EXPECT_EQ(form->companions().GetClipboardText(), "alpha ");

  // Paste replaces the selection.
  edit("beta gamma", 5, 5);
  // The selection 5..10 is "gamma"; pasting "alpha " over it gives "beta alpha " with the caret
  // after the pasted text, 5 + 6 = 11.
  form->contextMenu().menuPaste->click();
  EXPECT_EQ(text(), "beta alpha ");
  EXPECT_EQ(caret(), 11);

  // Copy with nothing selected empties the clipboard and keeps the caret.
  edit("beta", 2);
  form->contextMenu().menuCopy->click();
  EXPECT_EQ(form->companions().GetClipboardText(), "");
  EXPECT_EQ(caret(), 2);
}

TEST_F(EditorClipboardTest, PastedLinesEndWithTheEditorsLineEnd) {
  // Each of the three line ends, LF, CR and CR LF, is pasted as CR LF, so the editor counts four
  // lines.
  QGuiApplication::clipboard()->setText("lf\ncr\rcrlf\r\nend");
  edit("", 0);
  form->contextMenu().menuPaste->click();
  EXPECT_EQ(text(), "lf\r\ncr\r\ncrlf\r\nend");
  EXPECT_EQ(form->controls().Text1->LineCount(), 4);
}

TEST_F(EditorClipboardTest, PasteWithoutTextDoesNothing) {
  // The clipboard holds only an image, so the clipboard text reads empty and paste leaves the
  // selected "e" in place.
  auto* image = new QMimeData;
  image->setImageData(QImage(4, 4, QImage::Format_RGB32));
  QGuiApplication::clipboard()->setMimeData(image);
  EXPECT_EQ(form->companions().GetClipboardText(), "");
  edit("keep", 2, 1);
  form->contextMenu().menuPaste->click();
  EXPECT_EQ(text(), "keep");
}

TEST_F(EditorClipboardTest, DeleteRemovesExactlyTheSelectionAlsoFarIntoALongText) {
  // Delete with no selection removes nothing.
  edit("abc", 0);
  form->contextMenu().menuDelete->click();
  EXPECT_EQ(text(), "abc");

  QString longText(40000, u'x');
  longText += "TARGET tail";
  // The selection starts after the 40000 padding characters, on "TARGET"; what is left is the
  // padding plus " tail".
  edit(longText, 40000, 6);
  form->contextMenu().menuDelete->click();
  EXPECT_EQ(text(), QString(40000, u'x') + " tail");
  EXPECT_EQ(caret(), 40000);

  edit(longText, 40000, 6);
  form->contextMenu().menuCut->click();
  EXPECT_EQ(form->companions().GetClipboardText(), "TARGET");
  // After the cut, the 40000 padding characters and the 5 of " tail" remain.
  EXPECT_EQ(text().size(), 40005);

  // Select All starts at 0 and covers all 40005 characters.
  form->contextMenu().menuSelectAll->click();
  EXPECT_EQ(caret(), 0);
  EXPECT_EQ(form->controls().Text1->SelLength(), 40005);
}

TEST_F(EditorClipboardTest, ContextMenuReplacesTheEditBoxMenu) {
  bool cancel = false;
  // The edit box's own menu is cancelled, and the form's quick menu with the clipboard commands
  // takes its place.
  form->controls().Text1->ContextMenu(cancel);
  EXPECT_TRUE(cancel);
  QMenu* menu = form->controls().MenuQuickVoiceSelect->submenu();
  QStringList captions;
  // The language menus of the voices stay hidden while they list no voice.
  for (QAction* action : menu->actions())
    if (action->isVisible()) captions << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(captions.join('|'),
            "-|Insert special TAG|Insert custom TAG|Insert KEYWORD|-|Speak selected|Speak from here|-|"
            "Cut|Copy|Paste|Delete|-|Select all");
  menu->hide();
}

}  // namespace

// A document opened or saved under a name that is a link, as in a folder of links to files kept
// elsewhere: the keys and the File menu of the shown window write the file the link leads to, the
// link stays, and a save that cannot be written says why.
#include <forms/dialogs.h>
#include <gtest/gtest.h>
#include <qt_scratch_files.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

#include "shell_fixture.h"

namespace {

const QByteArray kOld = "Alpha line one.\n";
const QByteArray kNew = "Alpha line one.\nBeta line two.";

class SaveThroughLinksTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    root = testmain::scratchPath("linked documents");
    QDir(root).removeRecursively();
    QDir().mkpath(root + "/home");
    QDir().mkpath(root + "/store");
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 60000));
  }

  QString at(const QString& name) const { return root + "/" + name; }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : form.get(), key, modifiers);
  }
  // Ctrl+O with the dialog answering `name`, then a line typed at the end of the text.
  void openAndAddALine(const QString& name) {
    dialogs.answerFileDialog({true, {at(name)}, 1});
    press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(form->document().path(), at(name));
    ASSERT_EQ(text(), "Alpha line one.\r\n");
    form->controls().Text1->SetFocus();
    press(Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "Beta line two.");
  }

  QString root;
  forms::ScriptedDialogs dialogs;
};

TEST_F(SaveThroughLinksTest, SaveWritesTheFileTheLinkLeadsToAndEveryNameOfIt) {
  // clang-format off
  const struct { const char* opened; const char* link; QStringList names; } cases[] = {
    {"home/link.txt",  "../store/real.txt", {"home/link.txt", "store/real.txt"}},
    {"home/chain.txt", "link.txt",          {"home/chain.txt", "home/link.txt", "store/real.txt"}},
    {"store/hard.txt", nullptr,             {"store/hard.txt", "store/real.txt"}},
  };
  // clang-format on
  // The first case's link stays for the chain of the second.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened);
    QFile::remove(at(c.opened));
    ASSERT_TRUE(testmain::writeAll(at("store/real.txt"), kOld));
    if (c.link) {
      ASSERT_TRUE(QFile::link(c.link, at(c.opened)));
    } else {
      ASSERT_EQ(::link(at("store/real.txt").toUtf8().constData(), at(c.opened).toUtf8().constData()), 0);
    }

    openAndAddALine(c.opened);
    form->menuFile_Click();
    form->controls().menuSaveTextFile->click();

    EXPECT_TRUE(dialogs.boxRequests.empty());
    for (const QString& name : c.names) EXPECT_EQ(testmain::readAll(at(name)), kNew) << name.toStdString();
    EXPECT_TRUE(QFileInfo(at("home/link.txt")).isSymLink());
    if (c.link) {
      EXPECT_TRUE(QFileInfo(at(c.opened)).isSymLink());
    }
    EXPECT_EQ(QDir(at("store")).entryList(QDir::Files | QDir::Hidden).size(), c.link ? 1 : 2)
        << "no file is left beside the document";
  }
}

// Save As (Ctrl+S) onto a link whose file is not made yet makes that file; onto a link into a
// missing folder it fails, says why, and changes nothing.
TEST_F(SaveThroughLinksTest, SaveAsMakesTheLinkedFileOrSaysWhyItCannot) {
  ASSERT_TRUE(testmain::writeAll(at("home/doc.txt"), kOld));
  ASSERT_TRUE(QFile::link("../store/notes.txt", at("home/notes.txt")));
  ASSERT_TRUE(QFile::link("../missing/lost.txt", at("home/lost.txt")));
  openAndAddALine("home/doc.txt");

  dialogs.answerFileDialog({true, {at("home/notes.txt")}, 1});
  press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(dialogs.boxRequests.empty());
  EXPECT_EQ(testmain::readAll(at("store/notes.txt")), kNew);
  EXPECT_TRUE(QFileInfo(at("home/notes.txt")).isSymLink());
  EXPECT_EQ(form->document().path(), at("home/notes.txt"));

  dialogs.answerFileDialog({true, {at("home/lost.txt")}, 1});
  press(Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_EQ(dialogs.boxRequests[0].prompt,
            at("home/lost.txt") + " could not be written. Its folder does not exist.");
  EXPECT_TRUE(QFileInfo(at("home/lost.txt")).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(at("missing")));
  EXPECT_EQ(form->document().path(), at("home/notes.txt"));
}

}  // namespace

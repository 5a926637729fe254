// Text typed into the shown window is never dropped without a question: closing the window, File >
// Exit, New, Open and a dropped document ask Save, Don't Save or Cancel first, and each answer does
// what it says. Unedited text and runs nobody sees are not asked.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>

#include "shell/tests/startup_fixture.h"

namespace {

class UnsavedTextTest : public StartupTest {
 protected:
  // The main window shown with `document` opened, and `typed` typed at its start with real keys.
  Form1& startTyping(const QByteArray& document, const QString& typed) {
    QDir().mkpath(programFolder + "/docs");
    writeProgramFile("docs/doc.txt", document);
    Form1& f = start({docPath()});
    f.show();
    QApplication::setActiveWindow(&f);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
    f.controls().Text1->SetFocus();
    if (!typed.isEmpty()) QTest::keyClicks(QApplication::focusWidget(), typed);
    return f;
  }
  QString docPath() const { return programFolder + "/docs/doc.txt"; }
  QByteArray onDisk() const {
    QFile file(docPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  size_t questionsAsked() const {
    size_t asked = 0;
    for (const auto& request : dialogs.boxRequests) asked += request.buttonCaptions.isEmpty() ? 0 : 1;
    return asked;
  }
};

TEST_F(UnsavedTextTest, ClosingWithTypedTextAsksAndEachAnswerDoesWhatItSays) {
  const struct {
    const char* name;
    int answer;
    bool reading;  // the window reads aloud while it is closed
    bool closes;
    QByteArray fileAfter;
  } cases[] = {
      {"cancel", forms::kIdCancel, false, false, "Old words.\n"},
      {"cancel while reading", forms::kIdCancel, true, false, "Old words.\n"},
      {"don't save", forms::kIdNo, false, true, "Old words.\n"},
      {"don't save while reading", forms::kIdNo, true, true, "Old words.\n"},
      {"save: the file keeps its own line ends", forms::kIdYes, false, true, "New Old words.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.boxRequests.clear();
    Form1& f = startTyping("Old words.\n", "New ");
    if (c.reading) {
      f.SpeakButton_Click();
      f.TimerSpeech_Timer();
      ASSERT_EQ(f.Speech->state(), State::Speaking);
    }
    dialogs.answerMessageBox(c.answer);
    // What the window manager's close (its button, Alt+F4) asks of the window.
    EXPECT_EQ(f.close(), c.closes);
    EXPECT_EQ(f.isUnloaded(), c.closes);
    EXPECT_EQ(onDisk(), c.fileAfter);
    ASSERT_EQ(dialogs.boxRequests.size(), 1u);
    const forms::MessageBoxRequest& asked = dialogs.boxRequests[0];
    EXPECT_EQ(asked.prompt, "The text of doc.txt has changed. Do you want to save the changes?");
    EXPECT_EQ(asked.buttonCaptions, QStringList({"&Save", "Do&n't Save", "Cancel"}));
    EXPECT_EQ(asked.style & 0xF, forms::kMbYesNoCancel);
    EXPECT_EQ(forms::defaultMessageBoxAnswer(asked.style), forms::kIdYes) << "Enter saves";
    if (!c.closes) {
      EXPECT_TRUE(f.isVisible());
      EXPECT_EQ(f.controls().Text1->text(), "New Old words.\r\n");
      EXPECT_EQ(f.document().path(), docPath());
      EXPECT_EQ(f.Speech->state(), c.reading ? State::Speaking : State::Idle);
      // Asked again, Don't Save lets it go.
      dialogs.answerMessageBox(forms::kIdNo);
      EXPECT_TRUE(f.close());
    }
    if (voicesVars(f.voices()).Voice) voicesVars(f.voices()).Voice->WaitUntilDone(60000);
    form.reset();
  }
}

TEST_F(UnsavedTextTest, EveryCommandThatDropsTheTextAsksFirstAndCancelKeepsIt) {
  const QString other = programFolder + "/other.txt";
  const struct {
    const char* name;
    std::function<void(Form1&)> command;
  } commands[] = {
      {"File > Exit", [](Form1& f) { f.controls().menuExit->onClick(); }},
      {"New (Ctrl+W)",
       [](Form1&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier); }},
      {"Open...", [](Form1& f) { f.menuOpen_Click(); }},
      {"a dropped document",
       [&other](Form1& f) {
         QString file = other;
         f.controls().Text1->DraggedFile(file);
       }},
      {"Batch Conversion...", [](Form1& f) { f.menuBatchConversion_Click(); }},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    writeProgramFile("other.txt", "Other text.\n");
    dialogs.boxRequests.clear();
    dialogs.fileRequests.clear();
    Form1& f = startTyping("Old words.\n", "New ");
    dialogs.answerMessageBox(forms::kIdCancel);
    c.command(f);
    EXPECT_EQ(questionsAsked(), 1u);
    EXPECT_TRUE(dialogs.fileRequests.empty()) << "no file dialog after Cancel";
    EXPECT_FALSE(f.isUnloaded());
    EXPECT_EQ(f.controls().Text1->text(), "New Old words.\r\n");
    EXPECT_EQ(f.document().path(), docPath());
    EXPECT_EQ(onDisk(), "Old words.\n");

    // Don't Save lets the command go on: the dropped document or a new one replaces the text.
    if (QString(c.name) == "a dropped document" || QString(c.name).startsWith("New")) {
      dialogs.answerMessageBox(forms::kIdNo);
      c.command(f);
      EXPECT_EQ(questionsAsked(), 2u);
      EXPECT_NE(f.controls().Text1->text(), "New Old words.\r\n");
    }
    form.reset();
  }
}

// A script's CLOSE line in typed text asks too, from inside the tick; Cancel lets the reading go on.
TEST_F(UnsavedTextTest, AScriptsCloseLineAsksAndCancelReadsOn) {
  Form1& f = startTyping("Old words.\n", "#CLOSE\r");
  dialogs.answerMessageBox(forms::kIdCancel);
  f.SpeakButton_Click();
  for (int tick = 0; tick < 50 && questionsAsked() == 0; ++tick) {
    f.TimerSpeech_Timer();
    QTest::qWait(1);
  }
  ASSERT_EQ(questionsAsked(), 1u);
  EXPECT_FALSE(f.isUnloaded());
  EXPECT_EQ(f.controls().Text1->text(), "#CLOSE\r\nOld words.\r\n");
  EXPECT_EQ(f.Speech->state(), State::Speaking) << "the next line is read";
  dialogs.answerMessageBox(forms::kIdNo);
  EXPECT_TRUE(f.close());
}

TEST_F(UnsavedTextTest, NothingIsAskedWhenNothingWouldBeLost) {
  const struct {
    const char* name;
    QStringList commandLine;
    std::function<void(Form1&)> edit;
  } cases[] = {
      {"the document as opened", {}, [](Form1&) {}},
      {"typed and taken back",
       {},
       [](Form1&) {
         QTest::keyClicks(QApplication::focusWidget(), "ab");
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
       }},
      {"saved after typing",
       {},
       [](Form1& f) {
         QTest::keyClicks(QApplication::focusWidget(), "More ");
         f.menuSaveTextFile_Click();
       }},
      {"a new, empty document", {}, [](Form1& f) { f.menuNew_Click(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.boxRequests.clear();
    Form1& f = startTyping("Old words.\n", "");
    const size_t before = dialogs.boxRequests.size();
    c.edit(f);
    EXPECT_TRUE(f.close());
    EXPECT_EQ(questionsAsked(), 0u);
    EXPECT_EQ(dialogs.boxRequests.size(), before);
    form.reset();
  }

  // A hidden run's editor is nobody's typing.
  Form1& hidden = start({"/hidden", "/play", docPath()});
  hidden.controls().Text1->setText("Changed by a script.");
  hidden.unload();
  EXPECT_TRUE(hidden.isUnloaded());
  EXPECT_EQ(questionsAsked(), 0u);
}

TEST_F(UnsavedTextTest, ASaveThatDoesNotHappenKeepsTheWindowOpen) {
  // Text without a document: Save goes to Save as..., whose dialog is cancelled.
  Form1& f = startTyping("Old words.\n", "");
  f.menuNew_Click();
  QTest::keyClicks(QApplication::focusWidget(), "Fresh text");
  dialogs.answerMessageBox(forms::kIdYes);
  dialogs.answerFileDialog({false, {}, 0});
  ASSERT_FALSE(f.close());
  EXPECT_EQ(dialogs.boxRequests.back().prompt, "The text has not been saved. Do you want to save it?");
  EXPECT_EQ(dialogs.fileRequests.size(), 1u);
  EXPECT_EQ(f.controls().Text1->text(), "Fresh text");

  // The same with a file chosen: written, and the window goes.
  const QString chosen = programFolder + "/fresh.txt";
  dialogs.answerMessageBox(forms::kIdYes);
  dialogs.answerFileDialog({true, {chosen}, 1});
  EXPECT_TRUE(f.close());
  QFile written(chosen);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "Fresh text");
  form.reset();

  // A document whose folder went: the write fails and says so, the window stays.
  Form1& g = startTyping("Old words.\n", "New ");
  ASSERT_TRUE(QDir(programFolder + "/docs").removeRecursively());
  dialogs.boxRequests.clear();
  dialogs.answerMessageBox(forms::kIdYes);
  ASSERT_FALSE(g.close());
  ASSERT_EQ(dialogs.boxRequests.size(), 2u);
  EXPECT_TRUE(dialogs.boxRequests[1].prompt.endsWith("could not be written. Its folder does not exist."))
      << dialogs.boxRequests[1].prompt.toStdString();
  EXPECT_EQ(g.controls().Text1->text(), "New Old words.\r\n");
  dialogs.answerMessageBox(forms::kIdNo);
  EXPECT_TRUE(g.close());
}

}  // namespace

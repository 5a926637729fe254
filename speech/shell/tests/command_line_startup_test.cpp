#include "shell/tests/startup_fixture.h"

namespace {

struct Expected {
  bool opened;      // the document is in the editor and names the window
  int32_t request;  // SpeechRequest after start-up
  bool hidden;
  bool minimised;
  bool unloaded;
  int32_t renderMode;
  QString outputBase;  // "" when no render is set up
  int32_t renderAsWav;
};

class CommandLineStartupTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    folder = scratch + "/my documents";
    QDir().mkpath(folder);
    document = folder + "/doc one.txt";
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("First line.\r\nSecond line.\r\n");
  }

  void check(const QStringList& commandLine, const Expected& e) {
    SCOPED_TRACE(commandLine.join(" | ").toStdString());
    Form1& f = start(commandLine);
    EXPECT_EQ(f.isUnloaded(), e.unloaded);
    if (!e.unloaded) {
      EXPECT_EQ(f.DocumentPath, e.opened ? document : QString());
      EXPECT_EQ(f.caption(), e.opened ? "Orabel (By Tobrel) - " + document : QString("Orabel (By Tobrel)"));
      EXPECT_EQ(f.Text1->text(), e.opened ? QString("First line.\r\nSecond line.\r\n") : QString());
      EXPECT_EQ(f.SpeechRequest, e.request);
      EXPECT_EQ(f.HiddenMode, e.hidden);
      EXPECT_EQ(f.isVisible(), !e.hidden);
      EXPECT_EQ(f.windowState() == forms::WindowState::Minimized, e.minimised);
      EXPECT_EQ(f.RenderMode, e.renderMode);
      EXPECT_EQ(f.RenderOutputBase, e.outputBase);
      EXPECT_EQ(f.RenderAsWav, e.renderAsWav);
      EXPECT_FALSE(f.Text1->Locked());
      if (e.request == kRequestRender) {
        EXPECT_EQ(f.PendingText, f.Text1->text());
      }
    } else {
      EXPECT_EQ(f.ExitCode, 1);
    }
    form.reset();
  }

  QString folder;
  QString document;
};

TEST_F(CommandLineStartupTest, CommandLineTable) {
  const QString missing = folder + "/missing.txt";
  const QString base = folder + "/doc one";
  check({document}, {true, 0, false, false, false, 0, "", 0});
  check({"/Play", document}, {true, kRequestSpeak, false, true, false, 0, "", 0});
  check({"/mp3", document}, {true, kRequestRender, false, false, false, 1, base, 0});
  check({"/WAV", document, "out.mp3"}, {true, kRequestRender, false, false, false, 1, "out.mp3", 1});
  check({"/hidden", "/wav", document, scratch + "/out.wav"},
        {true, kRequestRender, true, false, false, 1, scratch + "/out.wav", 1});
  check({"/play", document, "/HIDDEN"}, {true, kRequestSpeak, true, true, false, 0, "", 0});
  check({document, document}, {false, 0, false, false, false, 0, "", 0});
  check({"/play", missing}, {false, 0, false, false, false, 0, "", 0});
  check({"/mp3", missing}, {false, 0, false, false, false, 0, "", 0});
  // A hidden run with nothing to speak or render ends by itself.
  check({"/hidden"}, {false, 0, true, false, true, 0, "", 0});
  check({"/hidden", "/wav", missing}, {false, 0, true, false, true, 0, "", 0});
  check({"/hidden", document}, {false, 0, true, false, true, 0, "", 0});
}

TEST_F(CommandLineStartupTest, EmptyDocumentLeavesTheTitleAndDropsTheRender) {
  QFile empty(folder + "/empty.txt");
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  Form1& f = start({"/wav", folder + "/empty.txt"});
  EXPECT_EQ(f.caption(), "Orabel (By Tobrel)");
  EXPECT_TRUE(f.DocumentPath.isEmpty());
  EXPECT_FALSE(f.isUnloaded());
}

TEST_F(CommandLineStartupTest, LastDocumentIsReopenedOnlyWithoutArgumentsAndWhenAsked) {
  struct Case {
    QStringList commandLine;
    QString autoLoad;
    QString caret;
    bool reopened;
    int caretAfter;
  } cases[] = {
      {{}, "True", "6", true, 6},
      {{}, "True", "27", true, 0},  // the very end is not restored
      {{}, "False", "6", false, 0},
      {{"  "}, "True", "6", false, 0},  // blanks are not an empty command line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine.join('|').toStdString() + " " + c.autoLoad.toStdString() + " " +
                 c.caret.toStdString());
    writeSettings({{"AutoLoadLastSaved", c.autoLoad},
                   {"LastSavedFilename", "  " + document + " "},
                   {"LastCursorPosition", c.caret}});
    Form1& f = start(c.commandLine);
    EXPECT_EQ(f.DocumentPath, c.reopened ? document : QString());
    EXPECT_EQ(f.Text1->SelStart(), c.caretAfter);
    form.reset();
  }
}

}  // namespace

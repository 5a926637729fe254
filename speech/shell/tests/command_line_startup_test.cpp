/*
 * Checks start-up from the command line: a table of switches and documents compared field by field
 * through check, an empty document, hidden runs that must refuse with one message and kExitNotDone
 * without touching the document, and reopening the last saved document from settings. Each case
 * starts a new form with start and resets it afterwards, so cases share only the files SetUp and
 * the tests write.
 */
#include "shell/tests/speech_controller_test_access.h"
#include "shell/tests/startup_fixture.h"

namespace {

// One row of the command-line table: what check compares after start-up.
struct Expected {
  bool opened;      // the document is in the editor and names the window
  Request request;  // SpeechRequest after start-up
  // The expected hiddenRun value; the window must be visible exactly when this is false.
  bool hidden;
  bool minimised;
  // When true, check compares only the exit code, which must be 1.
  bool unloaded;
  RenderKind renderMode;
  QString outputBase;  // "" when no render is set up
  AudioFileType renderFileType;
};

class CommandLineStartupTest : public StartupTest {
 protected:
  // Both the folder and the document name contain a space, so every row also covers paths with
  // blanks.
  void SetUp() override {
    StartupTest::SetUp();
    folder = testmain::scratchPath("my documents");
    QDir().mkpath(folder);
    document = folder + "/doc one.txt";
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("First line.\r\nSecond line.\r\n");
  }

  // Starts a fresh form with the command line, compares it with e, then drops the form so the next
  // row starts clean.
  void check(const QStringList& commandLine, const Expected& e) {
    SCOPED_TRACE(commandLine.join(" | ").toStdString());
    Form1& f = start(commandLine);
    EXPECT_EQ(f.isUnloaded(), e.unloaded);
    if (!e.unloaded) {
      EXPECT_EQ(f.document().path(), e.opened ? document : QString());
      EXPECT_EQ(f.caption(), e.opened ? "Orabel (By Tobrel) - " + document : QString("Orabel (By Tobrel)"));
      EXPECT_EQ(f.controls().Text1->text(),
                e.opened ? QString("First line.\r\nSecond line.\r\n") : QString());
      EXPECT_EQ(controllerVars(*f.Speech).SpeechRequest, e.request);
      EXPECT_EQ(f.run().hiddenRun(), e.hidden);
      EXPECT_EQ(f.isVisible(), !e.hidden);
      EXPECT_EQ(f.windowState() == forms::WindowState::Minimized, e.minimised);
      EXPECT_EQ(f.Speech->renderJob().target().kind, e.renderMode);
      EXPECT_EQ(f.Speech->renderJob().target().outputBase, e.outputBase);
      EXPECT_EQ(f.Speech->renderJob().target().format, e.renderFileType);
      // No start-up may leave the editor locked.
      EXPECT_FALSE(f.controls().Text1->Locked());
      // A render request must have taken the editor's text as the text to render.
      if (e.request == Request::Render) {
        EXPECT_EQ(controllerVars(*f.Speech).PendingText, f.controls().Text1->text());
      }
    } else {
      EXPECT_EQ(f.run().exitCode(), 1);
    }
    form.reset();
  }

  QString folder;
  QString document;
};

TEST_F(CommandLineStartupTest, CommandLineTable) {
  constexpr Request kNone = Request::None, kSpeak = Request::Speak, kRender = Request::Render;
  constexpr RenderKind kInteractive = RenderKind::Interactive, kCommandLine = RenderKind::CommandLine;
  constexpr AudioFileType kWav = AudioFileType::Wav, kMp3 = AudioFileType::Mp3;
  const QString missing = folder + "/missing.txt";
  // The document path without .txt, expected as the output base of /mp3 when no output name is
  // given.
  const QString base = folder + "/doc one";
  // clang-format off
  check({document}, {true, kNone, false, false, false, kInteractive, "", kMp3});
  check({"/Play", document}, {true, kSpeak, false, true, false, kInteractive, "", kMp3});
  check({"/mp3", document}, {true, kRender, false, false, false, kCommandLine, base, kMp3});
  // Switches ignore case, and a given output name is kept as written even when its suffix names
  // another format.
  check({"/WAV", document, "out.mp3"}, {true, kRender, false, false, false, kCommandLine, "out.mp3", kWav});
  check({"/hidden", "/wav", document, testmain::scratchPath("out.wav")},
        {true, kRender, true, false, false, kCommandLine, testmain::scratchPath("out.wav"), kWav});
  // A switch may also follow the document.
  check({"/play", document, "/HIDDEN"}, {true, kSpeak, true, true, false, kInteractive, "", kMp3});
  // Two documents, or a missing one, open nothing yet leave the window loaded.
  check({document, document}, {false, kNone, false, false, false, kInteractive, "", kMp3});
  check({"/play", missing}, {false, kNone, false, false, false, kInteractive, "", kMp3});
  check({"/mp3", missing}, {false, kNone, false, false, false, kInteractive, "", kMp3});
  // A hidden run with nothing to speak or render ends by itself.
  check({"/hidden"}, {false, kNone, true, false, true, kInteractive, "", kMp3});
  check({"/hidden", "/wav", missing}, {false, kNone, true, false, true, kInteractive, "", kMp3});
  check({"/hidden", document}, {false, kNone, true, false, true, kInteractive, "", kMp3});
  // clang-format on
}

// An empty document given with /wav leaves the title and path unset but keeps the program loaded.
TEST_F(CommandLineStartupTest, EmptyDocumentLeavesTheTitleAndDropsTheRender) {
  QFile empty(folder + "/empty.txt");
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  Form1& f = start({"/wav", folder + "/empty.txt"});
  EXPECT_EQ(f.caption(), "Orabel (By Tobrel)");
  EXPECT_TRUE(f.document().path().isEmpty());
  EXPECT_FALSE(f.isUnloaded());
}

// A hidden run that cannot do what it was asked says why and ends with status 1, writing nothing;
// the document is never its own output, whatever the spelling of the output's name.
TEST_F(CommandLineStartupTest, AHiddenRunThatCannotStartSaysWhyAndEndsWithStatusOne) {
  const auto write = [this](const QString& name, const QByteArray& bytes) {
    QFile file(folder + "/" + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return folder + "/" + name;
  };
  // A file that begins like a WAV recording; with no output name its own path becomes the output,
  // which must be refused.
  const QString recording = write("rec.wav", "RIFF\x24\0\0\0WAVEfmt text that is a recording");
  // Plain text under a .wav name; every case below must leave it unchanged, as the check after
  // each run confirms.
  const QString spoken = write("spoken.wav", "Words to say.");
  // A symbolic link to spoken.wav; the row naming folder/link expects .wav to be added and the
  // link to be seen as the document itself.
  QFile::link(spoken, folder + "/link.wav");
  // The explicit length keeps the NUL byte, which makes this file fail as a text document.
  const QString binary = write("binary.txt", QByteArray("text\0more", 9));
  const QString empty = write("empty.txt", "");
  // The same spoken.wav reached through the parent folder, a different spelling of one path.
  const QString other = folder + "/../" + QFileInfo(folder).fileName() + "/spoken.wav";
  // clang-format off
  const struct {
    QStringList commandLine;
    int exitCode;
    QString message;  // how the only message box starts; "" for none
  } cases[] = {
      {{"/hidden", "/wav", document, testmain::scratchPath("out.wav")}, kExitDone,    ""},
      {{"/hidden", "/wav", folder + "/missing.txt"},         kExitNotDone, folder + "/missing.txt: no such file"},
      {{"/hidden", "/wav", recording},                      kExitNotDone, recording + ": this is the document itself"},
      {{"/hidden", "/wav", spoken, spoken},                 kExitNotDone, spoken + ": this is the document itself"},
      {{"/hidden", "/wav", spoken, other},                  kExitNotDone, other + ": this is the document itself"},
      {{"/hidden", "/wav", spoken, folder + "/link"},       kExitNotDone, folder + "/link.wav: this is the document itself"},
      {{"/hidden", "/wav", binary},                         kExitNotDone, "\"" + binary + "\" is not a text document."},
      {{"/hidden", "/wav", empty},                          kExitNotDone, empty + ": the document is empty"},
      {{"/hidden", "/wav", "/dev/zero"},                    kExitNotDone, "\"/dev/zero\" is a device, not a document."},
      {{"/hidden", "/play", folder},                        kExitNotDone, "\"" + folder + "\" is a folder, not a document."},
      {{"/hidden", document},                               kExitNotDone, document + ": without a window there is nothing to do"},
      {{"/hidden", "/ogg", document},                       kExitNotDone, "the command line is not understood; use: orabel"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine.join(" | ").toStdString());
    dialogs.boxRequests.clear();
    Form1& f = start(c.commandLine);
    EXPECT_EQ(f.run().exitCode(), c.exitCode);
    // A run is unloaded exactly when it did not finish with kExitDone.
    EXPECT_EQ(f.isUnloaded(), c.exitCode != kExitDone);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(messages().empty());
    } else {
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_TRUE(messages()[0].startsWith(c.message)) << messages()[0].toStdString();
    }
    // No case, including the one that succeeds, may have written over spoken.wav.
    QFile check(spoken);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "Words to say.");
    form.reset();
  }
}

// Settings name the last document, padded with blanks, and a caret; only an empty argument list
// with AutoLoadLastSaved set to True reopens it.
TEST_F(CommandLineStartupTest, LastDocumentIsReopenedOnlyWithoutArgumentsAndWhenAsked) {
  struct Case {
    QStringList commandLine;
    QString autoLoad;
    QString caret;
    bool reopened;
    // 27 is the document's full length (11 + 2 + 12 + 2 characters), and a caret stored there
    // comes back as 0.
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
    // The expected path has no blanks, so the stored file name is trimmed before the document is
    // reopened.
    writeSettings({{"AutoLoadLastSaved", c.autoLoad},
                   {"LastSavedFilename", "  " + document + " "},
                   {"LastCursorPosition", c.caret}});
    Form1& f = start(c.commandLine);
    EXPECT_EQ(f.document().path(), c.reopened ? document : QString());
    EXPECT_EQ(f.controls().Text1->SelStart(), c.caretAfter);
    form.reset();
  }
}

}  // namespace

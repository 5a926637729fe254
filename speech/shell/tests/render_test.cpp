// Renders through the real set-up and render steps on the fake engine, whose speech has an exact
// length (220 samples a character, plus every SILENCE), so each part's WAV size shows what went in.
#include <core/beep.h>
#include <core/power.h>
#include <forms/dialogs.h>
#include <gtest/gtest.h>
#include <qt_scratch_files.h>
#include <sapi/engine.h>
#include <sapi4/fake_engine_control.h>
#include <scoped_environment.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <csignal>
#include <map>
#include <memory>
#include <vector>

#include <sys/resource.h>

#include "shell/form1.h"
#include "shell/tests/speech_controller_test_access.h"
#include "voices/tests/voice_engines_test_access.h"

namespace {

using testmain::readAll;
using testmain::scratchFolder;

// Size of the plain RIFF header each rendered WAV here starts with; an expected size is this plus
// speechBytes(), so a part holding "Line one" alone is 44 + speechBytes(8).
constexpr int kWavHeaderBytes = 44;

// Bytes of 16-bit mono fake speech: `characters` spoken plus `silenceMs` of SILENCE tags.
qint64 speechBytes(int characters, int silenceMs = 0) {
  // Samples are counted first and doubled at the end, 2 bytes a 16-bit mono sample. silenceMs is
  // multiplied by the rate before the division by 1000, so the integer division truncates only
  // once. With the 220 samples a character named at the top of the file, speechBytes(8) is 8 × 220
  // × 2 = 3520.
  return (qint64(characters) * sapi::kFakeSamplesPerCharacter +
          qint64(silenceMs) * sapi::kFakeSampleRate / 1000) *
         2;
}

// Every file under `folder`, relative, with its size.
std::map<QString, qint64> filesIn(const QString& folder) {
  // Keys are paths relative to the first folder, such as "book/001_book.wav". A std::map keeps
  // them sorted, so a listing compares equal to an expected map whatever order the directory
  // returns.
  std::map<QString, qint64> files;
  QDir root(folder);
  for (const QString& name : root.entryList(QDir::Files)) files[name] = QFileInfo(root.filePath(name)).size();
  // Subfolders are walked recursively and only their files are entered, so an empty folder leaves
  // no trace and a comparison cannot tell whether one was made.
  for (const QString& sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    for (const auto& [name, size] : filesIn(root.filePath(sub))) files[sub + "/" + name] = size;
  return files;
}

// The raw UTF-16 code units of `text` in host byte order, with no BOM. On a little-endian host
// these match an ID3 text written after an FF FE byte-order mark.
QByteArray utf16(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Clearing after reading makes each call return only what was spoken since the previous call or
// since makeForm(). Entries with no text are skipped.
std::vector<QString> spokenTexts() {
  std::vector<QString> texts;
  for (const auto& call : sapi::fakeEngineTranscript())
    if (!call.text.isEmpty()) texts.push_back(call.text);
  sapi::clearFakeEngineTranscript();
  return texts;
}

// A program folder holding an encoder stand-in that reads all of its standard input (the sound of
// an MP3 encoded as it is written), as an encoder does, then runs `body` (a shell script; "$last"
// is the MP3 it is to write, "$title" its ID3 title).
QString folderWithEncoder(const QByteArray& body) {
  // Each call writes the same folder and script name, and Truncate replaces the earlier body, so a
  // program folder set to it runs the encoder asked for last.
  const QString folder = scratchFolder() + QStringLiteral("program/");
  QDir().mkpath(folder);
  QFile script(folder + QStringLiteral("lame"));
  EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The loop leaves the final argument in $last and the one after --tt in $title. cat drains
  // standard input, so everything the render writes into the pipe is read before `body` runs.
  script.write("#!/bin/sh\nfor a; do [ \"$last\" = --tt ] && title=$a; last=$a; done\ncat >/dev/null\n" +
               body + "\n");
  script.close();
  // Without the execute bits the script could not be started as a program.
  script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeUser);
  return folder;
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sapi::selectEngine(sapi::EngineKind::Fake);
    // The earlier beeper and power control are kept so that TearDown can restore them for the
    // tests that follow.
    previousBeeper_ = core::setBeeper(&beeper);
    previousPower_ = core::setPower(&power);
    out = scratchFolder() + QStringLiteral("out/");
    makeForm();
  }

  // A fresh main window on the fake voice, and an empty output folder.
  void makeForm() {
    // The old window is destroyed before its output folder is emptied and a new one is built, so
    // two windows never exist at once.
    form.reset();
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    form = std::make_unique<Form1>();
    // One case's target must not carry into the next. A render with this default target asks for
    // its file through the dialogs, as the saving test relies on.
    target = RenderTarget{};
    // With the window's own timer off, only the test's calls of TimerSpeech_Timer() move the
    // controller on.
    form->controls().TimerSpeech->setEnabled(false);
    voicesVars(form->voices()).Voice = std::make_unique<sapi::SpVoice>();
    // A memory stream stands where a sound device would be. After each render the split test
    // checks that the voice is back on a stream that is no file.
    voicesVars(form->voices()).Voice->setAudioOutputStream(std::make_shared<sapi::SpMemoryStream>());
    form->connectEngineEvents();
    // Whatever setting up put in the transcript is dropped, so spokenTexts() sees only the render
    // under test.
    sapi::clearFakeEngineTranscript();
  }

  void TearDown() override {
    // The window goes first, while the fakes are still installed, so any beep or power request it
    // makes as it closes still meets them.
    form.reset();
    core::setBeeper(previousBeeper_);
    core::setPower(previousPower_);
  }

  void batchTo(const QString& base, bool wav) {
    // `base` normally has no extension; the render adds one. With parts it makes a folder of that
    // name holding 001_base, 002_base and so on, as the cases show.
    target = {RenderKind::Batch, base, wav ? AudioFileType::Wav : AudioFileType::Mp3};
  }

  // Posts the render of `text` and runs the tick until the render is over; `during` runs before
  // each step.
  void render(const QString& text, const std::function<void()>& during = {}) {
    // The first tick runs unconditionally, because the render may only start on a tick, and a
    // render refused at the start is already over after it. Then up to 200 more ticks run while
    // Rendering, each preceded by `during`, which therefore never runs before the first tick. The
    // ASSERT ends only this helper, so the calling test goes on with its checks.
    form->Speech->render(text, target, form->renderMenus().renderOptionsFromMenus());
    form->TimerSpeech_Timer();
    for (int step = 0; step < 200 && form->Speech->state() == State::Rendering; ++step) {
      if (during) during();
      form->TimerSpeech_Timer();
    }
    ASSERT_NE(form->Speech->state(), State::Rendering) << "the render did not end";
  }

  core::FakeBeeper beeper;
  core::FakePower power;  // a countdown that runs out must never reach the machine
  // Records each message box and file dialog the window asks for, and answers as scripted.
  // makeForm() does not reset it, so tests with several cases clear boxRequests themselves.
  forms::ScriptedDialogs dialogs;
  RenderTarget target;  // of the renders the test asks for
  QString out;
  std::unique_ptr<Form1> form;

 private:
  core::Beeper* previousBeeper_ = nullptr;
  core::PowerControl* previousPower_ = nullptr;
};

struct SplitCase {
  const char* name;
  // Index passed to menuSplitSize_Click(). In these cases 0 gives one file, 1 splits by size and 5
  // splits at #BREAK lines.
  int splitChoice;
  int32_t splitSizeOverride;  // 0: the choice's own size
  bool numberFirst, titleFirst, silence;
  const char* text;
  // Each size is the 44-byte header plus the fake speech of the texts spoken into that file,
  // announcements included.
  std::map<QString, qint64> files;  // relative path -> size
  std::vector<QString> spoken;
};

// "Line one" and "Line two" are 8 characters each, and a #BREAK line is never spoken, so the first
// case holds 16. An announcement such as "1, book." adds 8 more. With silences, a single file gets
// 300 ms before and 2000 ms after. Parts get 300 ms before the first part and 300 ms after each
// part, hence 600 and 300.
TEST_F(RenderTest, SplitChoicesBreaksAnnouncementsAndSilencesMakeTheseFiles) {
  const qint64 h = kWavHeaderBytes;
  const SplitCase cases[] = {
      {"one file; a BREAK has no effect",
       0,
       0,
       false,
       false,
       false,
       "Line one\r\n#BREAK\r\nLine two",
       {{"book.wav", h + speechBytes(16)}},
       {"Line one", "Line two"}},
      {"one file with 300 ms before and 2000 ms after",
       0,
       0,
       true,
       false,
       true,
       "Line one",
       {{"book.wav", h + speechBytes(8, 2300)}},
       {"Line one"}},
      {"BREAK parts, number first, silences",
       5,
       0,
       true,
       false,
       true,
       "Line one\r\n#BREAK\r\nLine two",
       {{"book/001_book.wav", h + speechBytes(8 + 8, 600)},
        {"book/002_book.wav", h + speechBytes(8 + 8, 300)}},
       {"1, book.", "Line one", "2, book.", "Line two"}},
      {"BREAK parts, title first",
       5,
       0,
       false,
       true,
       false,
       "Line one\r\n#BREAK\r\nLine two",
       {{"book/001_book.wav", h + speechBytes(16)}, {"book/002_book.wav", h + speechBytes(16)}},
       {"book, 1.", "Line one", "book, 2.", "Line two"}},
      {"a part closes after the line that passes the size",
       1,
       10,
       false,
       false,
       false,
       "aaaaaa\r\nbbbbbb\r\ncc",
       {{"book/001_book.wav", h + speechBytes(12)}, {"book/002_book.wav", h + speechBytes(2)}},
       {"aaaaaa", "bbbbbb", "cc"}},
      {"a short text split by size makes one part",
       1,
       0,
       false,
       false,
       false,
       "Line one\r\nLine two",
       {{"book/001_book.wav", h + speechBytes(16)}},
       {"Line one", "Line two"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh window and an empty folder, so no file or menu setting of an
    // earlier case is counted.
    makeForm();
    form->renderMenus().menuSplitSize_Click(c.splitChoice);
    // The override comes after the click because the click sets SplitSize from the choice. With
    // 10, "aaaaaa" leaves the part under the size and "bbbbbb" takes it past, so the part closes
    // after that line and "cc" is alone in part 2.
    if (c.splitSizeOverride) form->renderMenus().SplitSize = c.splitSizeOverride;
    form->controls().menuSpeakVolumeNumberAndVolumeTitle->setChecked(c.numberFirst);
    form->controls().menuSpeakVolumeTitleAndVolumeNumber->setChecked(c.titleFirst);
    form->controls().menuAddInitialAndFinalSilence->setChecked(c.silence);
    batchTo(out + QStringLiteral("book"), true);
    render(QString::fromUtf8(c.text));
    EXPECT_EQ(filesIn(out), c.files);
    EXPECT_EQ(spokenTexts(), c.spoken);
    // After the render, no request is left pending and the line count is back at zero.
    EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);
    EXPECT_EQ(controllerVars(*form->Speech).LineCount, 0);
    EXPECT_FALSE(form->renderView().WaitToSavingWindow->isVisible());
    // During the render the voice speaks into a file stream; once the render ends it must be off
    // it.
    EXPECT_FALSE(
        std::dynamic_pointer_cast<sapi::SpFileStream>(voicesVars(form->voices()).Voice->AudioOutputStream()))
        << "the voice speaks to a sound device again";
  }
}

// The two clean-up options change the text that is rendered, each in its own form.
TEST_F(RenderTest, TheLineBreakCleanUpOptionsShapeTheRenderedText) {
  // clang-format off
  const struct {
    const char* name;
    bool normal, hard;
    std::vector<QString> spoken;
  } cases[] = {
      {"no clean-up",   false, false, {"The cat", "sat.", "a end", "next part"}},
      {"normal form",   true,  false, {"The cat sat.", "a end", "next part"}},
      {"hard form",     false, true,  {"The cat sat.", "a end next part"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeForm();
    form->controls().menuAutoFormat->setChecked(c.normal);
    form->controls().menuAutoFormatHard->setChecked(c.hard);
    batchTo(out + QStringLiteral("book"), true);
    // Without clean-up, each non-blank line is spoken alone and the blank line not at all. The
    // normal form joins "The cat" with "sat." but stops at the blank line. The hard form joins
    // across that line too.
    render(QStringLiteral("The cat\r\nsat.\r\na end\r\n\r\nnext part"));
    EXPECT_EQ(spokenTexts(), c.spoken);
  }
}

// No program folder is set here, so this test depends on whichever encoder the render finds.
TEST_F(RenderTest, Mp3PartsGoThroughTheEncoderWithTheirOwnTitles) {
  form->renderMenus().menuSplitSize_Click(5);
  batchTo(out + QStringLiteral("book"), false);
  render(QStringLiteral("Line one\r\n#BREAK\r\nLine two"));
  const auto files = filesIn(out);
  // Exactly two files: after a successful encode, no WAV is kept beside the MP3.
  ASSERT_EQ(files.size(), 2u);
  for (const char* part : {"001_book", "002_book"}) {
    const QByteArray mp3 = readAll(out + "book/" + part + ".mp3");
    EXPECT_TRUE(mp3.startsWith("ID3")) << part;
    // The encoder writes ID3 text frames in UTF-16.
    const qsizetype frame = mp3.indexOf("TIT2");
    ASSERT_GE(frame, 0) << part;
    // An ID3v2 frame header is 10 bytes (ID, size, flags), so the text starts at frame + 10. It
    // begins with encoding byte 0x01 for UTF-16 with BOM, then the little-endian BOM FF FE, then
    // the part's name.
    const QByteArray title = QByteArray("\x01\xff\xfe", 3) + utf16(QString::fromLatin1(part));
    EXPECT_EQ(mp3.mid(frame + 10, title.size()), title) << part << ": the ID3 title is the part's name";
    EXPECT_TRUE(mp3.contains(utf16(QStringLiteral("Orabel-TTS")))) << part;
  }
}

// Parts are encoded in the background while the render goes on, and the end waits for the last
// encoder: here each encoder waits for a gate that opens once the third has started.
TEST_F(RenderTest, Mp3PartsAreEncodedWhileTheNextPartIsRendered) {
  const QString log = scratchFolder() + QStringLiteral("encoder.log");
  const QString gate = scratchFolder() + QStringLiteral("encoder.gate");
  // A gate left over from an earlier run would let every encoder go at once, and old log lines
  // would be counted.
  QFile::remove(log);
  QFile::remove(gate);
  // The third encoder fails on purpose, so its part stays a WAV and the message at the end names
  // both files.
  ScopedEnvironment program("ORABEL_PROGRAM_DIR", folderWithEncoder(R"(
    echo "start $title" >> "$LOG"
    while [ ! -e "$GATE" ]; do sleep 0.01; done
    echo "end $title" >> "$LOG"
    [ "$title" = 003_book ] && exit 1
    printf 'ID3 fake' > "$last")"));
  ScopedEnvironment logVariable("LOG", log);
  ScopedEnvironment gateVariable("GATE", gate);
  // Also opens after a minute, so that encoders waited for one by one (a fault) end the render too.
  QTimer opener;
  QElapsedTimer since;
  since.start();
  // Polled every 10 ms. The gate opens only once the third encoder has logged its start, so the
  // first two encoders must still be waiting while parts 2 and 3 are rendered.
  QObject::connect(&opener, &QTimer::timeout, [&] {
    if (readAll(log).contains("start 003_book") || since.elapsed() > 60000)
      QFile(gate).open(QIODevice::WriteOnly);
  });
  opener.start(10);

  form->renderMenus().menuSplitSize_Click(5);
  batchTo(out + QStringLiteral("book"), false);
  bool part2Checked = false;
  render(QStringLiteral("Line one\r\n#BREAK\r\nLine two\r\n#BREAK\r\nLine three"), [&] {
    // Checked once, at the first step spent on part 3. By then parts 1 and 2 have gone to their
    // encoders, and neither may have ended.
    if (form->Speech->renderJob().partNumber() != 3 || part2Checked) return;
    part2Checked = true;
    EXPECT_FALSE(readAll(log).contains("end")) << "part 2 was rendered after part 1's encoder ended";
  });
  EXPECT_TRUE(part2Checked);
  const QList<QByteArray> lines = readAll(log).trimmed().split('\n');
  // Three encoders make a start line and an end line each. A final end line shows the render
  // waited for the last encoder before it ended.
  ASSERT_EQ(lines.size(), 6);
  EXPECT_TRUE(lines[5].startsWith("end")) << "the render ended before its last encoder";
  // The first two MP3s hold the 8 bytes "ID3 fake". Part 3 stays a WAV of "Line three", 10
  // characters.
  EXPECT_EQ(filesIn(out),
            (std::map<QString, qint64>{{"book/001_book.mp3", 8},
                                       {"book/002_book.mp3", 8},
                                       {"book/003_book.wav", kWavHeaderBytes + speechBytes(10)}}));
  ASSERT_EQ(dialogs.boxRequests.size(), 1u) << "one message at the end";
  EXPECT_TRUE(dialogs.boxRequests[0].prompt.endsWith(out + QStringLiteral("book/003_book.mp3 -> ") + out +
                                                     QStringLiteral("book/003_book.wav")));
}

TEST_F(RenderTest, AbortKeepsWhatWasRenderedAsWavAndTheNextRenderIsMp3Again) {
  // An encoder that waits for a gate, opened only after the aborts: they find the first part's
  // encoder still running.
  const QString gate = scratchFolder() + QStringLiteral("abort.gate");
  QFile::remove(gate);
  ScopedEnvironment gateVariable("GATE", gate);
  ScopedEnvironment program("ORABEL_PROGRAM_DIR", folderWithEncoder(R"(
    while [ ! -e "$GATE" ]; do sleep 0.01; done
    printf 'ID3 slow' > "$last")"));
  // Switching off is asked for, to show that an abort neither counts down nor clears the check.
  form->renderView().WaitToSavingWindow->CheckShutdownAtEnd.setValue(1);
  form->renderMenus().menuSplitSize_Click(5);
  batchTo(out + QStringLiteral("book"), false);
  // Abort once the first part is finished and the second has begun.
  render(QStringLiteral("Line one\r\n#BREAK\r\nLine two\r\nLine three"), [this] {
    // The expected sizes show that "Line two" was spoken into part 2 and "Line three" never was.
    if (form->Speech->renderJob().partNumber() == 2 && form->Speech->currentLine() == 3)
      form->renderView().WaitToSavingWindow->CommandAbort_Click();
  });
  auto files = filesIn(out);
  // Two WAVs and no MP3: part 1's encoder, still held by the gate, is stopped and its WAV kept.
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(files["book/001_book.wav"], kWavHeaderBytes + speechBytes(8));  // "Line one", its encoder stopped
  EXPECT_EQ(files["book/002_book.wav"], kWavHeaderBytes + speechBytes(8));  // "Line two"
  EXPECT_TRUE(dialogs.boxRequests.empty()) << "an abort is no failure";
  EXPECT_EQ(form->Speech->renderJob().target().kind, RenderKind::Interactive)
      << "an aborted batch render stops the batch";
  EXPECT_FALSE(form->renderView().WaitToShutdownWindow.isLoaded())
      << "an abort never counts down to switching off";
  // The check stays set, while a countdown after a finished render clears it.
  EXPECT_EQ(form->renderView().WaitToSavingWindow->CheckShutdownAtEnd.value(), 1);

  // Without splitting the chosen name keeps its stem: "single.mp3" is kept as "single.wav".
  form->renderMenus().menuSplitSize_Click(0);
  batchTo(out + QStringLiteral("single.mp3"), false);
  render(QStringLiteral("Some words\r\nMore words"), [this] {
    if (form->Speech->currentLine() == 1) form->renderMenus().AbortSaveToFile();
  });
  EXPECT_EQ(filesIn(out)["single.wav"], kWavHeaderBytes + speechBytes(10));

  form->renderView().WaitToSavingWindow->CheckShutdownAtEnd.setValue(0);
  // Creating the gate lets this render's encoder finish at once.
  QFile(gate).open(QIODevice::WriteOnly);
  batchTo(out + QStringLiteral("again"), false);
  render(QStringLiteral("Words"));
  EXPECT_TRUE(readAll(out + QStringLiteral("again.mp3")).startsWith("ID3"));
  // A whole encode leaves no WAV beside the MP3.
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("again.wav")));
}

// A disk that fills up at some point of the render: the render ends as failed, says so, leaves no
// temporary file, and the old output stays byte for byte. The file-size limit of a child process
// stands in for the full disk.
TEST_F(RenderTest, AFullDiskKeepsTheOldOutputAndSaysSo) {
  // gtest's threadsafe style re-executes the test binary for each EXPECT_EXIT. The child's
  // file-size limit and ignored signal therefore never reach this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // clang-format off
  struct Case { const char* name; rlim_t fileSizeLimit; int splitChoice; };
  // Limits are in bytes. 20 is below the 44-byte header; the others fall where the case names say.
  // The last case splits by size, so the limit is met in the second part.
  const Case cases[] = {
      {"not even the header fits",       20,     0},
      {"full within the first line",     5000,   0},
      {"full some lines on",             100000, 0},
      {"full in the second part",        100000, 1},
  };
  // clang-format on
  const QString text = QStringLiteral("A line of some forty characters to say.\r\n").repeated(12);
  const QByteArray old = "the old output, not a WAV at all";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeForm();
    form->renderMenus().menuSplitSize_Click(c.splitChoice);
    // A split size of 400 is ten lines of about forty characters.
    if (c.splitChoice != 0) form->renderMenus().SplitSize = 10 * 40;
    ASSERT_TRUE(testmain::writeAll(out + QStringLiteral("book.wav"), old));
    batchTo(out + QStringLiteral("book"), true);
    const auto renderOnAFullDisk = [&] {
      // RLIMIT_FSIZE caps the size of each file the process writes. Once SIGXFSZ is ignored, a
      // write that would grow a file past the cap fails with EFBIG.
      const rlimit limit{c.fileSizeLimit, c.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
      render(text);
      const bool said = dialogs.boxRequests.size() == 1 &&
                        dialogs.boxRequests[0].prompt.contains(QStringLiteral("could not be written whole"));
      // _Exit skips destructors and exit handlers, so only the exit code tells the parent whether
      // exactly one message said the audio could not be written whole.
      std::_Exit(said ? 0 : 1);
    };
    EXPECT_EXIT(renderOnAFullDisk(), ::testing::ExitedWithCode(0), "");
    // The parent shares the folder, so it can check that the old output is unchanged and no
    // temporary file is left.
    EXPECT_EQ(readAll(out + QStringLiteral("book.wav")), old);
    for (const auto& [name, size] : filesIn(out))
      EXPECT_FALSE(name.contains(QStringLiteral("orabel_temp"))) << name.toStdString();
  }
}

// A finished render takes the old output's place; an aborted one leaves it and keeps its audio beside it.
TEST_F(RenderTest, OnlyAFinishedRenderReplacesTheOldOutput) {
  const QByteArray old = "the old output";
  ASSERT_TRUE(testmain::writeAll(out + QStringLiteral("book.wav"), old));
  batchTo(out + QStringLiteral("book"), true);
  // After the abort, the old book.wav stays. The audio so far is kept beside it as "book (2).wav",
  // the name the message gives.
  render(QStringLiteral("Some words\r\nMore words"), [this] {
    if (form->Speech->currentLine() == 1) form->renderMenus().AbortSaveToFile();
  });
  EXPECT_EQ(filesIn(out), (std::map<QString, qint64>{{"book.wav", old.size()},
                                                     {"book (2).wav", kWavHeaderBytes + speechBytes(10)}}));
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_TRUE(dialogs.boxRequests[0].prompt.contains(out + QStringLiteral("book (2).wav")));

  // The finished render replaces book.wav and leaves "book (2).wav" alone.
  batchTo(out + QStringLiteral("book"), true);
  render(QStringLiteral("Some words"));
  EXPECT_EQ(filesIn(out), (std::map<QString, qint64>{{"book.wav", kWavHeaderBytes + speechBytes(10)},
                                                     {"book (2).wav", kWavHeaderBytes + speechBytes(10)}}));
}

// The encoder writes beside the MP3: an old file of that name goes only when the new one is whole.
TEST_F(RenderTest, OnlyAWholeEncodeReplacesTheOldMp3) {
  // clang-format off
  struct Case { const char* name; const char* encoder; std::map<QString, qint64> files; };
  const QByteArray old = "the old MP3";
  const qint64 wav = kWavHeaderBytes + speechBytes(10);
  // "ID3 new" is 7 bytes. When the encoder fails, the old MP3 keeps its size even after the
  // encoder wrote its output, and the WAV of "Some words" stays beside it.
  const Case cases[] = {
      {"written whole",           "printf 'ID3 new' > \"$last\"",         {{"book.mp3", 7}}},
      {"failed before writing",   "exit 1",                                 {{"book.mp3", old.size()}, {"book.wav", wav}}},
      {"failed after writing",    "printf 'ID3 half' > \"$last\"; exit 1", {{"book.mp3", old.size()}, {"book.wav", wav}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeForm();
    // Scoped to the case; the same script is rewritten each time, so this case's encoder is the
    // one run.
    ScopedEnvironment program("ORABEL_PROGRAM_DIR", folderWithEncoder(c.encoder));
    ASSERT_TRUE(testmain::writeAll(out + QStringLiteral("book.mp3"), old));
    batchTo(out + QStringLiteral("book"), false);
    render(QStringLiteral("Some words"));
    EXPECT_EQ(filesIn(out), c.files);
  }
}

TEST_F(RenderTest, AFailedEncodeKeepsTheWavAndSaysSo) {
  ScopedEnvironment program("ORABEL_PROGRAM_DIR", folderWithEncoder("exit 1"));
  batchTo(out + QStringLiteral("book"), false);
  render(QStringLiteral("Some words"));
  EXPECT_EQ(filesIn(out), (std::map<QString, qint64>{{"book.wav", kWavHeaderBytes + speechBytes(10)}}));
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  // The one message names both the MP3 that was not made and the WAV that stays.
  EXPECT_TRUE(dialogs.boxRequests[0].prompt.contains(out + QStringLiteral("book.mp3")));
  EXPECT_TRUE(dialogs.boxRequests[0].prompt.contains(out + QStringLiteral("book.wav")));
}

TEST_F(RenderTest, SavingAsksForTheFileAndFramesTheRenderWithBeeps) {
  // The document's path gives the dialog its default name "story" and its start folder "/docs".
  form->SetDocumentPath(QStringLiteral("/docs/story.txt"));
  form->controls().Text1->setText(QStringLiteral("Hello"));
  // While the controller is speaking, the menu asks for nothing and posts nothing.
  setSpeechState(*form, State::Speaking);
  form->renderMenus().menuSaveAudioFileAs_Click();
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None) << "only an idle controller saves";
  setSpeechState(*form, State::Idle);

  // A name typed with ".wav" while the MP3 filter is chosen is kept as typed: a WAV of that name.
  dialogs.answerFileDialog({true, {out + QStringLiteral("story.wav")}, 2});
  form->renderMenus().menuSaveAudioFileAs_Click();
  // Saving only posts the request and sets the tick interval; the render starts on the next tick.
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::Render);
  EXPECT_EQ(form->controls().TimerSpeech->interval(), kTickIntervalMs)
      << "the next regular tick starts the render";
  render(controllerVars(*form->Speech).PendingText);

  ASSERT_EQ(dialogs.fileRequests.size(), 1u);
  const forms::FileDialogRequest& asked = dialogs.fileRequests[0];
  EXPECT_TRUE(asked.save);
  EXPECT_EQ(asked.title, QStringLiteral("Save Audio File as..."));
  EXPECT_EQ(asked.defaultFileName, QStringLiteral("story"));
  ASSERT_EQ(asked.filters.size(), 2);
  EXPECT_EQ(asked.filters[1].patterns, QStringLiteral("*.mp3"));
  EXPECT_EQ(asked.startDirectory, QStringLiteral("/docs"));
  EXPECT_EQ(filesIn(out), (std::map<QString, qint64>{{"story.wav", kWavHeaderBytes + speechBytes(5)}}));
  EXPECT_EQ(form->Speech->outputFileType(), AudioFileType::Wav);
  // The tones the fake beeper recorded, in order. A batch render makes none of them.
  EXPECT_EQ(beeper.tones, (std::vector<core::FakeBeeper::Tone>{{4000, 100}, {3000, 200}, {3000, 200}}));

  // Replacing the file needs a Yes; No leaves it as it was.
  dialogs.answerFileDialog({true, {out + QStringLiteral("story")}, 1});
  dialogs.answerMessageBox(forms::kIdNo);
  render(QStringLiteral("Other words"));
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_EQ(dialogs.boxRequests[0].prompt,
            out + QStringLiteral("story.wav already exists.\r\nDo you want to replace it?"));
  EXPECT_EQ(filesIn(out)["story.wav"], kWavHeaderBytes + speechBytes(5));

  // Cancel renders nothing.
  render(QStringLiteral("Other words"));
  EXPECT_EQ(filesIn(out).size(), 1u);
  EXPECT_EQ(form->Speech->state(), State::Idle);
}

// The older engine is a sapi4 fake at the fake sample rate, installed as the window's DSS and
// chosen as the speech engine.
TEST_F(RenderTest, TheOlderEngineRendersEachLineIntoAFileOfItsOwnPlayedIntoThePart) {
  sapi4::FakeEngines engines;
  sapi4::FakeEngine engine;
  engine.info.sampleRate = sapi::kFakeSampleRate;
  engines.engines = {engine};
  voicesVars(form->voices()).DSS = engines.factory()();
  voicesVars(form->voices()).DSS->setInitialized(1);
  voicesVars(form->voices()).SpeechEngine = kEngineSapi4;
  sapi4::FakeEngineControl& dss = *engines.latest();
  form->renderMenus().menuSplitSize_Click(5);
  form->renderMenus().menuSpeakVolumeTitleAndVolumeNumber_Click();
  form->controls().menuAddInitialAndFinalSilence->setChecked(true);
  batchTo(out + QStringLiteral("book"), true);
  // Calls made while setting up are dropped, so only the render's calls are compared.
  engines.transcript.clear();

  // The engine renders asynchronously; each step waits for it, so finish its speech between steps.
  render(QStringLiteral("ab\r\n  \r\n#BREAK\r\ncd"), [&] {
    if (dss.status() == sapi4::kStatusSpeaking) dss.finishSpeech();
  });

  std::vector<std::string> spoken;
  for (const std::string& call : engines.transcript)
    if (call.rfind("speak ", 0) == 0) spoken.push_back(call);
  EXPECT_EQ(spoken, (std::vector<std::string>{"speak book, 1.", "speak ab", "speak book, 2.", "speak cd"}))
      << "a blank line never reaches the engine";
  // The fake engine leaves 10 ms of silence a character in its file, one file a line.
  auto lineFile = [](qint64 characters) { return characters * sapi::kFakeSampleRate * 10 / 1000 * 2; };
  const qint64 part = kWavHeaderBytes + lineFile(8) + lineFile(2);  // "book, n." and a line
  // The silences are written as samples: 300 ms before the first part and after every part.
  const qint64 silence = speechBytes(0, 300);
  // Part 1 has silence before and after it, part 2 only after.
  EXPECT_EQ(filesIn(out), (std::map<QString, qint64>{{"book/001_book.wav", part + 2 * silence},
                                                     {"book/002_book.wav", part + silence}}));
  EXPECT_EQ(dss.outputFile(), "") << "the engine speaks to the sound device again";
}

TEST_F(RenderTest, AHiddenCommandLineRenderShowsNothingBeepsNotAndEndsTheProgram) {
  form->run().setHidden(true);
  target = {RenderKind::CommandLine, out + QStringLiteral("book"), AudioFileType::Wav};
  bool progressShown = false;
  // The progress window is looked at before each step after the first.
  render(QStringLiteral("Words"),
         [&] { progressShown |= form->renderView().WaitToSavingWindow->isVisible(); });
  EXPECT_FALSE(progressShown);
  EXPECT_TRUE(beeper.tones.empty());
  EXPECT_TRUE(form->isUnloaded());
  EXPECT_EQ(filesIn(out), (std::map<QString, qint64>{{"book.wav", kWavHeaderBytes + speechBytes(5)}}));
}

// What a command-line render leaves behind decides how the program ends.
TEST_F(RenderTest, ACommandLineRenderEndsWithTheStatusOfWhatItWrote) {
  // Made once before the loop. The cases with no folder of their own use `out`, where no encoder
  // lies; those cases write WAV.
  const QString failingEncoder = folderWithEncoder("exit 1");
  // clang-format off
  const struct {
    const char* name;
    bool mp3;
    QString programFolder;  // "" for the test's own
    bool abort;
    int exitCode;
  } cases[] = {
      {"written",                false, "",             false, kExitDone},
      {"encoder failed",         true,  failingEncoder, false, kExitRenderFailed},
      {"aborted",                false, "",             true,  kExitRenderFailed},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before makeForm(), so the new window is built with this program folder.
    ScopedEnvironment program("ORABEL_PROGRAM_DIR", c.programFolder.isEmpty() ? out : c.programFolder);
    makeForm();
    form->run().setHidden(true);
    target = {RenderKind::CommandLine, out + QStringLiteral("book"),
              c.mp3 ? AudioFileType::Mp3 : AudioFileType::Wav};
    render(QStringLiteral("Line one\r\nLine two"), [&] {
      // In the aborted case, the abort is asked for at every step.
      if (c.abort) form->renderMenus().AbortSaveToFile();
    });
    EXPECT_TRUE(form->isUnloaded());
    // Only a written render ends with kExitDone. A failed encode and an abort both give
    // kExitRenderFailed.
    EXPECT_EQ(form->run().exitCode(), c.exitCode);
  }
}

struct RefusedCase {
  const char* name;
  RenderKind renderMode;
  bool mp3;
  bool outputIsFolder;    // an "output file" that cannot be deleted
  bool partFolderExists;  // ... and holds a file of the user's
  const char* text;
  // Whether the program must end, which then gives kExitNotDone.
  bool programCloses;
  const char* message;  // "" for none
};

TEST_F(RenderTest, ARenderThatCannotStartLeavesEverythingAsItWasAndEndsACommandLineRun) {
  constexpr RenderKind kCommandLine = RenderKind::CommandLine, kBatch = RenderKind::Batch;
  constexpr const char* kNoEncoder =
      "To use the Mp3 compression you need to install the lame package (the mp3 Lame encoder).";
  // clang-format off
  const RefusedCase cases[] = {
      {"no encoder, command line",                kCommandLine, true,  false, false, "Words", true,  kNoEncoder},
      {"no encoder, batch",                       kBatch,       true,  false, false, "Words", false, "To use the Mp3"},
      {"output cannot be replaced, command line", kCommandLine, false, true,  false, "Words", true,  "book.wav: the old file cannot be replaced"},
      {"output cannot be replaced, batch",        kBatch,       false, true,  false, "Words", false, ""},
      {"part folder exists, batch",               kBatch,       false, false, true,  "Words", false, ""},
      {"part folder exists, command line",        kCommandLine, false, false, true,  "Words", true,  "book: the folder for the parts holds other files"},
      {"nothing to render, command line",         kCommandLine, false, false, false, "",      true,  ""},
  };
  // clang-format on
  const QString emptyPath = scratchFolder() + QStringLiteral("empty/");
  // With PATH and the program folder both pointing to an empty folder, no encoder can be found.
  QDir().mkpath(emptyPath);
  ScopedEnvironment path("PATH", emptyPath);
  ScopedEnvironment program("ORABEL_PROGRAM_DIR", emptyPath);
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    makeForm();
    // makeForm() keeps the recorded dialogs, so each case clears them.
    dialogs.boxRequests.clear();
    if (c.outputIsFolder) QDir().mkpath(out + QStringLiteral("book.wav/inside"));
    if (c.partFolderExists) {
      QDir().mkpath(out + QStringLiteral("book"));
      ASSERT_TRUE(testmain::writeAll(out + QStringLiteral("book/notes.txt"), "mine"));
      // Splitting by size makes the render want book/ for its parts.
      form->renderMenus().menuSplitSize_Click(1);
    }
    target = {c.renderMode, out + QStringLiteral("book"), c.mp3 ? AudioFileType::Mp3 : AudioFileType::Wav};
    // Taken after the set-up above, so only a change made by the render can fail the comparison.
    const auto before = filesIn(out);
    render(QString::fromUtf8(c.text));
    EXPECT_EQ(form->Speech->state(), State::Idle);
    EXPECT_EQ(form->isUnloaded(), c.programCloses);
    // A refused command-line run ends with kExitNotDone. A refused batch keeps the window open,
    // and the exit code stays kExitDone.
    EXPECT_EQ(form->run().exitCode(), c.programCloses ? kExitNotDone : kExitDone);
    EXPECT_EQ(filesIn(out), before);
    EXPECT_FALSE(form->renderView().WaitToSavingWindow.isLoaded());
    // A batch refusal names only a missing encoder. A command-line run reports each cause, except
    // when there is nothing to render.
    if (*c.message) {
      ASSERT_EQ(dialogs.boxRequests.size(), 1u);
      EXPECT_TRUE(dialogs.boxRequests[0].prompt.contains(QString::fromUtf8(c.message)))
          << dialogs.boxRequests[0].prompt.toStdString();
      EXPECT_EQ(dialogs.boxRequests[0].title, QStringLiteral("Orabel"));
    } else {
      EXPECT_TRUE(dialogs.boxRequests.empty());
    }
  }

  // A folder that is not there takes no file.
  makeForm();
  dialogs.boxRequests.clear();
  // The folder gone/ does not exist, and the message names it with its trailing slash.
  target = {kCommandLine, out + QStringLiteral("gone/book"), AudioFileType::Wav};
  render(QStringLiteral("Words"));
  EXPECT_TRUE(form->isUnloaded());
  EXPECT_EQ(form->run().exitCode(), kExitNotDone);
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_TRUE(
      dialogs.boxRequests[0].prompt.endsWith(QStringLiteral("gone/: no file can be written in this folder")))
      << dialogs.boxRequests[0].prompt.toStdString();
}

TEST_F(RenderTest, AFinishedRenderCountsDownToSwitchingOffWhenAsked) {
  form->renderView().WaitToSavingWindow->CheckShutdownAtEnd.setValue(1);
  batchTo(out + QStringLiteral("book"), true);
  // The countdown is modal: Abort it as soon as it shows.
  QTimer abort;
  // The countdown is modal, so this 10 ms timer fires while it waits and clicks its Abort.
  QObject::connect(&abort, &QTimer::timeout, [this] {
    FormWaitToShutdown* countdown = form->renderView().WaitToShutdownWindow.peek();
    if (countdown && countdown->isVisible()) countdown->CommandAbort_Click();
  });
  abort.start(10);
  render(QStringLiteral("Words"));
  // Three countdown tones and nothing else.
  EXPECT_EQ(beeper.tones, (std::vector<core::FakeBeeper::Tone>{{1000, 120}, {1000, 120}, {1000, 120}}))
      << "only the countdown beeps in a batch";
  // Aborting the countdown clears the check.
  EXPECT_EQ(form->renderView().WaitToSavingWindow->CheckShutdownAtEnd.value(), 0);
  EXPECT_FALSE(form->renderView().WaitToShutdownWindow.isLoaded());
  // No switch-off was ever requested.
  EXPECT_TRUE(power.requests.empty());
  EXPECT_EQ(form->Speech->state(), State::Idle);
}

TEST_F(RenderTest, OptionMenusKeepTheirGroupsChecks) {
  // One mark for each item, in the order given: 'x' checked, '.' not.
  auto checks = [](std::initializer_list<forms::MenuItem*> items) {
    QString marks;
    for (forms::MenuItem* item : items) marks += item->checked() ? u'x' : u'.';
    return marks;
  };
  Form1& f = *form;
  const auto quality = {f.controls().menuOptimizeSize, f.controls().menuBalanced,
                        f.controls().menuOptimizeQuality};
  // Balanced is the checked quality at the start.
  EXPECT_EQ(checks(quality), QStringLiteral(".x."));
  f.renderMenus().menuOptimizeSize_Click();
  EXPECT_EQ(checks(quality), QStringLiteral("x.."));
  f.renderMenus().menuOptimizeSize_Click();
  EXPECT_EQ(checks(quality), QStringLiteral("x..")) << "clicking the checked item changes nothing";
  f.renderMenus().menuOptimizeQuality_Click();
  EXPECT_EQ(checks(quality), QStringLiteral("..x"));

  const auto order = {f.controls().menuSpeakVolumeTitleAndVolumeNumber,
                      f.controls().menuSpeakVolumeNumberAndVolumeTitle};
  // Clicking one order item checks it and unchecks the other; clicking the checked one unchecks
  // it, so both can be off.
  f.renderMenus().menuSpeakVolumeTitleAndVolumeNumber_Click();
  EXPECT_EQ(checks(order), QStringLiteral("x."));
  f.renderMenus().menuSpeakVolumeNumberAndVolumeTitle_Click();
  EXPECT_EQ(checks(order), QStringLiteral(".x"));
  f.renderMenus().menuSpeakVolumeNumberAndVolumeTitle_Click();
  EXPECT_EQ(checks(order), QStringLiteral("..")) << "both off: nothing is announced";

  f.controls().menuConfigureVoicesIndependently->setChecked(true);
  // Saving at maximum volume unchecks configuring voices independently. A second click unchecks it
  // and leaves the other off.
  f.renderMenus().menuAlwaysSaveAudioWithMaxVolume_Click();
  EXPECT_EQ(
      checks({f.controls().menuAlwaysSaveAudioWithMaxVolume, f.controls().menuConfigureVoicesIndependently}),
      QStringLiteral("x."));
  f.renderMenus().menuAlwaysSaveAudioWithMaxVolume_Click();
  EXPECT_EQ(
      checks({f.controls().menuAlwaysSaveAudioWithMaxVolume, f.controls().menuConfigureVoicesIndependently}),
      QStringLiteral(".."));

  // Each click flips the controller's setting.
  f.renderMenus().menuTAGValidityOnlyForCurrentLine_Click();
  EXPECT_TRUE(f.Speech->tagsForCurrentLineOnly());
  f.renderMenus().menuTAGValidityOnlyForCurrentLine_Click();
  EXPECT_FALSE(f.Speech->tagsForCurrentLineOnly());
  f.renderMenus().menuAddInitialAndFinalSilence_Click();
  EXPECT_TRUE(f.controls().menuAddInitialAndFinalSilence->checked());

  const struct {
    int index;
    int32_t size;
    const char* marks;
  } splits[] = {
      {3, 20000, "...x.."}, {5, 2147483647, ".....x"}, {0, 0, "x....."}, {6, 0, "x....."}, {-1, 0, "x....."}};
  for (const auto& s : splits) {
    f.renderMenus().menuSplitSize_Click(s.index);
    QString marks;
    for (forms::MenuItem* item : f.controls().menuSplitSize) marks += item->checked() ? u'x' : u'.';
    EXPECT_EQ(marks, QString::fromLatin1(s.marks)) << s.index;
    EXPECT_EQ(f.renderMenus().SplitSize, s.size) << s.index;
  }
}

}  // namespace

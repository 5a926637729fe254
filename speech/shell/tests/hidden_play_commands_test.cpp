// A hidden "/play" with the real voice: a window command that stops the reading to speak something
// else (a single line, from the caret, the selection, Enter) does not end the run at that stop; the
// run ends when what the command asked for has been spoken.
#include <sapi/stream.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

#include "startup_fixture.h"

namespace {

class HiddenPlayCommandsTest : public StartupTest {};

TEST_F(HiddenPlayCommandsTest, ACommandThatSpeaksSomethingElseEndsTheRunOnlyWhenThatIsSpoken) {
  const QString document = testmain::scratchPath("three lines.txt");
  ASSERT_TRUE(testmain::writeAll(
      document, "The first line is read when the run starts.\r\nA second line.\r\nThe third line.\r\n"));
  struct Case {
    const char* name;
    std::function<void(Form1&)> command;  // with the caret at the end of the second line
  };
  const Case cases[] = {
      {"Speak Current Line", [](Form1& f) { f.CommandSpeakCurrentLine_Click(); }},
      {"Speak from here", [](Form1& f) { f.menuSpeakFromHere_Click(); }},
      {"Speak selected",
       [](Form1& f) {
         f.controls().Text1->setSelStart(f.controls().Text1->GetPosStartFromLineIndex(1));
         f.controls().Text1->setSelLength(14);
         f.menuSpeakSelected_Click();
       }},
      {"Enter",
       [](Form1& f) {
         f.controls().CheckSpeechLineOnPressEnter->setValue(1);
         int enter = 13;
         f.Text1_KeyPress(enter);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sapi::selectEngine(sapi::EngineKind::EspeakNg);
    Form1& f = start({"/hidden", "/play", document});
    auto spoken = std::make_shared<sapi::SpMemoryStream>();
    spoken->Format.Type = audio::kFormat22kHz16BitMono;
    ASSERT_TRUE(voicesVars(f.voices()).Voice->setAudioOutputStream(spoken));
    f.TimerSpeech_Timer();
    ASSERT_EQ(f.Speech->state(), State::Speaking);

    Text& editor = *f.controls().Text1;
    editor.setSelStart(editor.GetPosStartFromLineIndex(2) - 2);
    c.command(f);
    ASSERT_FALSE(f.isUnloaded()) << "the run ended at the stop, before the command spoke";
    voicesVars(f.voices()).Voice->WaitUntilDone(60000);
    const size_t before = spoken->GetData().size();

    QElapsedTimer waited;
    waited.start();
    while (!f.isUnloaded() && waited.elapsed() < 60000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (!f.isUnloaded()) f.TimerSpeech_Timer();
    }
    EXPECT_TRUE(f.isUnloaded()) << "the run did not end when the speaking ended";
    // "A second line." lasts about a second of 16-bit sound at 22050 Hz.
    EXPECT_GT(spoken->GetData().size() - before, size_t(22050 * 2 / 2))
        << "the command's text was not spoken";
    EXPECT_EQ(f.run().exitCode(), 0);
    form.reset();
  }
}

}  // namespace

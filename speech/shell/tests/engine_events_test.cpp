/*
 * Tests word tracking between the engine's events and the editor. The text is split into queue
 * entries, and the third is marked as the last one handed to the engine. A word event's offset and
 * length then select that word at the entry's place in the text. This happens only with tracking
 * checked, a highlighting request and a non-empty queue. An end-of-stream event, sent directly or
 * from a finished SAPI 4 speak, sets the speech timer to its kick interval.
 */
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "shell/tests/speech_controller_test_access.h"

namespace {

class WordTrackingTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    prepare();
  }

  void prepare() {
    form->controls().Text1->setText("ab\r\ncde\r\nfgh ijk");
    controllerVars(*form->Speech).split(form->controls().Text1->text());
    controllerVars(*form->Speech).CurrentLine = 3;  // the third entry was handed to the engine last
    controllerVars(*form->Speech).HighlightWords = true;
    form->controls().CheckTracking->setValue(1);
  }
};

// The third entry "fgh ijk" starts at 9, after "ab\r\n" and "cde\r\n"; offset 0 with length 3
// selects "fgh", and offset 4 selects "ijk" at 13.
TEST_F(WordTrackingTest, WordOfTheLastEntrySelectsItInTheEditor) {
  form->Voice_Word(0, 0, 3);
  EXPECT_EQ(form->controls().Text1->SelStart(), 9);
  EXPECT_EQ(form->controls().Text1->SelLength(), 3);
  form->Voice_Word(0, 4, 3);
  EXPECT_EQ(form->controls().Text1->SelStart(), 13);
}

TEST_F(WordTrackingTest, NoSelectionWithoutTrackingOrAQueue) {
  struct Case {
    const char* name;
    std::function<void(RecordingForm1&)> change;
  };
  const std::vector<Case> cases = {
      {"tracking off", [](RecordingForm1& f) { f.controls().CheckTracking->setValue(0); }},
      {"a request that does not highlight",
       [](RecordingForm1& f) { controllerVars(*f.Speech).HighlightWords = false; }},
      {"queue emptied before a late event", [](RecordingForm1& f) { controllerVars(*f.Speech).clear(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh form, so no earlier change carries over; a caret left at 1 shows that
    // nothing moved.
    makeForm();
    prepare();
    form->controls().Text1->setSelStart(1);
    c.change(*form);
    form->Voice_Word(0, 0, 3);
    EXPECT_EQ(form->controls().Text1->SelStart(), 1);
    EXPECT_EQ(form->controls().Text1->SelLength(), 0);
  }
}

TEST_F(WordTrackingTest, EndOfStreamKicksTheTick) {
  form->Voice_EndStream();
  EXPECT_EQ(form->controls().TimerSpeech->interval(), kKickIntervalMs);
  // Resetting the interval means the second check passes only if the fake engine's finish kicks
  // the tick again.
  form->controls().TimerSpeech->setInterval(kTickIntervalMs);

  sapi4::FakeEngineControl& engine = useSapi4();
  engine.speak("x");
  engine.finishSpeech();
  EXPECT_EQ(form->controls().TimerSpeech->interval(), kKickIntervalMs);
}

TEST_F(WordTrackingTest, EngineWordEventsReachTheEditor) {
  voicesVars(form->voices()).Voice->Speak("fgh ijk", sapi::SVSFlagsAsync);
  finishSpeaking();
  EXPECT_EQ(form->controls().Text1->SelStart(), 13);
  EXPECT_EQ(form->controls().Text1->SelLength(), 3);
}

}  // namespace

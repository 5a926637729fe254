// The volume, speed and pitch sliders on the main window, and the quoted-text voice with its dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include "shell/tests/speech_controller_test_access.h"
#include "voices/form_quoted_text_options.h"
#include "voices_fixture.h"

namespace {

using Texts = std::vector<QString>;

// Adds to the voices fixture a view of what was spoken with blank texts removed, so a slider's
// verbose announcement can be compared as a single word.
class SlidersTest : public VoicesTest {
 protected:
  // The texts the fake engine synthesised, without the bare prosody tags spoken before a value.
  Texts words() {
    Texts texts = spokenTexts();
    std::erase_if(texts, [](const QString& t) { return t.trimmed().isEmpty(); });
    return texts;
  }
};

// Up and Down step volume by 5 and speed and pitch by 1, clamped at 0..100 and -10..10, and Space
// resets volume to 50 and the others to 0. A key that changes nothing, at a limit or an unhandled
// Left, leaves the caption at rest and speaks nothing.
TEST_F(SlidersTest, KeysStepTheValueStoreItAndSpeakItInVerboseMode) {
  switchOnSapi5();
  settle();
  form->controls().menuVerbose->setChecked(true);
  enum Slider { Volume, Speed, Pitch };
  struct Case {
    Slider slider;
    int start;
    int key;
    int expected;
    const char* caption;  // "" when nothing at all happens
  };
  // clang-format off
  const Case cases[] = {
      {Volume,  45, forms::kVkUp,     50, "50%"},
      {Volume,  97, forms::kVkUp,    100, "100%"},
      {Volume,   3, forms::kVkDown,    0, "0%"},
      {Volume,   0, forms::kVkDown,    0, ""},
      {Volume,  80, forms::kVkSpace,  50, "50%"},
      {Volume,  80, forms::kVkLeft,   80, ""},
      {Speed,   -3, forms::kVkDown,   -4, "-4"},
      {Speed,   10, forms::kVkUp,     10, ""},
      {Speed,    4, forms::kVkSpace,   0, "0"},
      {Pitch,    9, forms::kVkUp,     10, "10"},
      {Pitch,  -10, forms::kVkDown,  -10, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slider << " " << c.start << " " << c.key);
    // Indexed by Slider, so the enum's order must match Volume, Speed, Pitch here and in resting.
    voices::Knob* knob[] = {form->VolumeKnob.get(), form->SpeedKnob.get(), form->PitchKnob.get()};
    const QString resting[] = {"Volume", "Speed", "Pitch"};
    // Called before each case so a caption left by the previous case does not carry over into a
    // case that expects the resting label.
    knob[c.slider]->lostFocus();
    // Cleared so the check below can tell whether the key stored the new volume into the first
    // voice's entry: it is stored only when the value changed.
    voicesVars(form->voices()).Voices[0].Volume = 0;
    int key = c.key, shift = 0;
    switch (c.slider) {
      case Volume:
        form->voices().SetVolume(uint8_t(c.start));
        form->voices().PictureVolumeButton_KeyDown(key, shift);
        EXPECT_EQ(voicesVars(form->voices()).CurrentVolume, c.expected);
        EXPECT_EQ(voicesVars(form->voices()).Voices[0].Volume, *c.caption ? c.expected : 0);
        // The engine's volume matches the expected value whether or not the key changed anything.
        EXPECT_EQ(voicesVars(form->voices()).Voice->Volume(), c.expected);
        break;
      case Speed:
        form->voices().SetSpeed(int16_t(c.start));
        form->voices().PictureSpeedButton_KeyDown(key, shift);
        EXPECT_EQ(voicesVars(form->voices()).CurrentSpeed, c.expected);
        EXPECT_EQ(voicesVars(form->voices()).Voice->Rate(), c.expected);
        break;
      case Pitch:
        form->voices().SetPitch(int16_t(c.start));
        form->voices().PicturePitchButton_KeyDown(key, shift);
        EXPECT_EQ(voicesVars(form->voices()).CurrentPitch, c.expected);
        break;
    }
    // A change shows the value on the knob, with % for volume, and in verbose mode speaks the bare
    // number once.
    if (*c.caption) {
      EXPECT_EQ(knob[c.slider]->frame->caption(), c.caption);
      EXPECT_EQ(words(), Texts{QString::number(c.expected)});
    } else {
      EXPECT_EQ(knob[c.slider]->frame->caption(), resting[c.slider]);
      EXPECT_TRUE(words().empty());
    }
  }

  // While speech is in progress a change shows but is not spoken.
  setSpeechState(*form, State::Speaking);
  int key = forms::kVkUp, shift = 0;
  form->voices().SetVolume(20);
  form->voices().PictureVolumeButton_KeyDown(key, shift);
  // 20 plus one step of 5.
  EXPECT_EQ(form->VolumeKnob->frame->caption(), "25%");
  EXPECT_TRUE(words().empty());
  setSpeechState(*form, State::Idle);
}

TEST_F(SlidersTest, KnobPlacesAndDraggingFollowThePointer) {
  switchOnSapi5();
  const double trackTop = voices::Knob::trackTop();
  form->voices().SetVolume(45);
  // 45 leaves 55% of the 815 track above the knob: 815 x 0.55 = 448.25.
  EXPECT_DOUBLE_EQ(form->VolumeKnob->top(), trackTop + 448.25);
  form->voices().SetSpeed(0);
  EXPECT_DOUBLE_EQ(form->SpeedKnob->top(), trackTop + 407.5);
  EXPECT_EQ(form->voices().VolumeFromKnob(), 45);

  // Grabbed 50 twips into the knob and pulled far below the track: the knob stops at the bottom.
  form->PitchKnob->mouseDown(50);
  EXPECT_TRUE(form->PitchKnob->timer->enabled());
  form->PitchKnob->mouseMove(5000, true);
  form->PitchKnob->timerTick();
  form->PitchKnob->mouseUp();
  EXPECT_FALSE(form->PitchKnob->timer->enabled());
  // Pulled to the bottom of the track, pitch lands on its lowest value and is stored into the
  // first voice's entry as well.
  EXPECT_EQ(voicesVars(form->voices()).CurrentPitch, -10);
  EXPECT_EQ(voicesVars(form->voices()).Voices[0].Pitch, -10);
  EXPECT_EQ(form->voices().PitchFromKnob(), -10);

  // A move with another button held is not followed.
  form->SpeedKnob->mouseDown(80);
  // false marks the move as made without the followed button, so it is ignored and speed stays at
  // 0.
  form->SpeedKnob->mouseMove(-2000, false);
  form->SpeedKnob->timerTick();
  EXPECT_EQ(voicesVars(form->voices()).CurrentSpeed, 0);
  // Pulled far above the track, the knob stops at the top, which is speed 10, and the engine's
  // rate follows.
  form->SpeedKnob->mouseMove(-2000, true);
  form->SpeedKnob->timerTick();
  EXPECT_EQ(voicesVars(form->voices()).CurrentSpeed, 10);
  EXPECT_EQ(voicesVars(form->voices()).Voice->Rate(), 10);
}

TEST_F(SlidersTest, ConfiguringVoicesIndependentlyCopiesTheSlidersIntoEveryVoice) {
  switchOnSapi5();
  form->controls().menuAlwaysSaveAudioWithMaxVolume->setChecked(true);
  form->voices().SetVolume(70);
  form->voices().SetSpeed(-2);
  form->voices().SetPitch(3);
  // Switching the option on copies the current slider values into every voice and unchecks the
  // always-save-with-max-volume option.
  form->voices().menuConfigureVoicesIndependently_Click();
  EXPECT_TRUE(form->controls().menuConfigureVoicesIndependently->checked());
  EXPECT_FALSE(form->controls().menuAlwaysSaveAudioWithMaxVolume->checked());
  for (const VoiceInfo& voice : voicesVars(form->voices()).Voices) {
    EXPECT_EQ(voice.Volume, 70);
    EXPECT_EQ(voice.Speed, -2);
    EXPECT_EQ(voice.Pitch, 3);
  }
  // Switching it off copies nothing back: voice 3 keeps 70 though the slider now stands at 10.
  form->voices().SetVolume(10);
  form->voices().menuConfigureVoicesIndependently_Click();
  EXPECT_FALSE(form->controls().menuConfigureVoicesIndependently->checked());
  EXPECT_EQ(voicesVars(form->voices()).Voices[3].Volume, 70);
}

// sapi4Calls returns the engine calls since it was last read, as the empty result after the first
// read shows.
TEST_F(SlidersTest, OlderEngineSettingsFollowTheSlidersWithinTheEnginesRange) {
  useSapi4();
  voicesVars(form->voices()).Sapi4SpeedMin = 100, voicesVars(form->voices()).Sapi4SpeedMax = 200;
  voicesVars(form->voices()).Sapi4VolumeMin = 0, voicesVars(form->voices()).Sapi4VolumeMax = 65535;
  voicesVars(form->voices()).Sapi4PitchMin = 50, voicesVars(form->voices()).Sapi4PitchMax = 150;
  // Speed -10..10 maps onto 100..200 in steps of 5, so -10, 3 and 10 give 100, 165 and 200.
  form->voices().SetSpeed(-10);
  form->voices().SetSpeed(3);
  form->voices().SetSpeed(10);
  // Volume 50 goes to both channels as 32768, half of 0..65535 rounded up; pitch -3 on 50..150
  // gives 100 - 3 x 5 = 85.
  form->voices().SetVolume(50);
  form->voices().SetPitch(-3);
  EXPECT_EQ(sapi4Calls(),
            (std::vector<std::string>{"setSpeed 100", "setSpeed 165", "setSpeed 200", "setVolumeLeft 32768",
                                      "setVolumeRight 32768", "setPitch 85"}));
  // A range whose width does not fit in 32 bits sends nothing.
  voicesVars(form->voices()).Sapi4VolumeMin = INT32_MIN,
  voicesVars(form->voices()).Sapi4VolumeMax = INT32_MAX;
  form->voices().SetVolume(10);
  EXPECT_TRUE(sapi4Calls().empty());
  // The slider value is kept even though the engine is sent nothing.
  EXPECT_EQ(voicesVars(form->voices()).CurrentVolume, 10);
}

class QuotedVoiceTest : public VoicesTest {};

TEST_F(QuotedVoiceTest, QuotedPassagesAreSpokenWithTheQuotedVoice) {
  switchOnSapi5();
  settle();
  form->voices().SetSpeed(0);  // the voice's own rate adds to the tag's
  // Arguments are the on flag, the voice index, speed and pitch, as the getters below read back:
  // here Carla, rate 2, pitch -3.
  form->voices().SetVoiceParametersForQuotedText(1, 2, 2, -3);
  EXPECT_TRUE(form->controls().menuCustomizeVoiceInQuotedText->checked());
  // Turning the quoted voice on unchecks and disables CheckTracking; turning it off below enables
  // it again.
  EXPECT_EQ(form->controls().CheckTracking->value(), 0);
  EXPECT_FALSE(form->controls().CheckTracking->enabled());
  controllerVars(*form->Speech).Tags.PersistTags = 1;
  form->Speech->PlayTTS("He said \"ciao\" twice");
  finishSpeaking();
  int quoted = 0;
  for (const sapi::FakeEngineCall& call : sapi::fakeEngineTranscript()) {
    SCOPED_TRACE(call.text.toStdString());
    if (!call.text.contains("ciao")) {
      // Text outside the quotes stays with the main voice.
      EXPECT_EQ(call.voiceName, "Anna");
      continue;
    }
    ++quoted;
    EXPECT_EQ(call.text.trimmed(), "\"ciao\"");
    EXPECT_EQ(call.voiceName, "Carla");
    EXPECT_EQ(call.rate, 2);
    EXPECT_EQ(call.pitch, -3);
  }
  EXPECT_EQ(quoted, 1);
  // Speaking with the quoted voice clears PersistTags, which was set to 1 before.
  EXPECT_EQ(controllerVars(*form->Speech).Tags.PersistTags, 0);

  form->voices().SetVoiceParametersForQuotedText(0, 1, 4, 5);
  EXPECT_FALSE(form->controls().menuCustomizeVoiceInQuotedText->checked());
  EXPECT_TRUE(form->controls().CheckTracking->enabled());
  EXPECT_EQ(form->voices().GetVoiceSelectedForQuoted(), 1);
  EXPECT_EQ(form->voices().GetSpeedForQuoted(), 4);
  EXPECT_EQ(form->voices().GetPitchForQuoted(), 5);
}

// Tags with quoted attributes of every kind, before, between and inside dialogue: with the quoted-text
// voice on or off, the engine is handed no part of a tag as text, and with it on the dialogue, and
// only the dialogue, is spoken with the quoted-text voice.
TEST_F(QuotedVoiceTest, NoTagIsHandedToTheEngineAsText) {
  switchOnSapi5();
  settle();
  const QString lines[] = {
      R"(<BOOKMARK MARK="one"/>She ran to warn the others. "Tie the boats!" she shouted.)",
      R"(<RATE SPEED="1"/>"Tie the boats!" she shouted.)",
      R"(She said <VOICE REQUIRED="Gender=Female"/>"Tie the boats!" she shouted.)",
      R"(<PITCH MIDDLE='0'/>"Tie the boats!" she shouted. <BOOKMARK MARK='two'/>)",
      R"("Tie the boats <BOOKMARK MARK="three"/> now!" she shouted.)",
      R"(<EMPH>"Tie the boats!"</EMPH> she shouted. <!-- a "note" -->)",
  };
  // Every line is tried with the quoted voice on and then off.
  for (const uint8_t quotedVoiceOn : {uint8_t(1), uint8_t(0)}) {
    form->voices().SetVoiceParametersForQuotedText(quotedVoiceOn, 2, 2, -3);
    for (const QString& line : lines) {
      SCOPED_TRACE(testing::Message() << "quoted voice " << int(quotedVoiceOn) << ": " << line.toStdString());
      // Cleared per line so each check sees only that line's calls.
      sapi::clearFakeEngineTranscript();
      form->Speech->PlayTTS(line);
      finishSpeaking();
      QString spoken;
      for (const sapi::FakeEngineCall& call : sapi::fakeEngineTranscript()) {
        spoken += call.text;
        // Any of these in a call's text would mean tag syntax, an attribute name or the comment's
        // word was handed over as speech.
        for (const char* piece : {"<", ">", "=", "MARK", "SPEED", "REQUIRED", "MIDDLE", "EMPH", "note"})
          EXPECT_FALSE(call.text.contains(QLatin1String(piece)))
              << "handed as text: " << call.text.toStdString();
        if (quotedVoiceOn && call.text.contains("Tie")) {
          EXPECT_EQ(call.voiceName, "Carla") << call.text.toStdString();
        }
        // (A VOICE tag of the line may itself choose that voice for the rest.)
        if (quotedVoiceOn && call.text.contains("shouted") && !line.contains("VOICE")) {
          EXPECT_NE(call.voiceName, "Carla");
        }
      }
      // Both the dialogue and the narration are always spoken, whatever the tags around them.
      EXPECT_TRUE(spoken.contains("Tie the boats")) << spoken.toStdString();
      EXPECT_TRUE(spoken.contains("she shouted")) << spoken.toStdString();
    }
  }
}

TEST_F(QuotedVoiceTest, ARememberedVoiceThatIsGoneWrapsNothing) {
  switchOnSapi5();
  settle();
  // Voice 9 is past the four installed voices.
  form->voices().SetVoiceParametersForQuotedText(1, 9, 2, -3);
  QString text = "He said \"ciao\"";
  form->voices().WrapQuotedText(text);
  // With the remembered voice gone nothing is wrapped, though the option stays on.
  EXPECT_EQ(text, "He said \"ciao\"");

  FormQuotedTextOptions dialog(form->voices());
  dialog.load();
  EXPECT_EQ(dialog.CheckEnableVoiceForQuotedText->value(), 1);
  EXPECT_EQ(dialog.ComboVoci->listIndex(), 0) << "the first voice stands in";
  EXPECT_EQ(dialog.ComboVoci->listCount(), 4);
  // Speed and pitch are kept as remembered even though the voice is not.
  EXPECT_EQ(dialog.Speed(), 2);
  EXPECT_EQ(dialog.Pitch(), -3);
  EXPECT_TRUE(spokenTexts().empty()) << "loading says nothing";
}

TEST_F(QuotedVoiceTest, TheDialogLetsTheUserHearAChoiceAndHandsItBackOnOk) {
  switchOnSapi5();
  settle();
  form->controls().menuVerbose->setChecked(true);
  form->voices().SetSpeed(0);
  // The quoted voice is set up off with voice 1, speed 3 and pitch -2, so the dialog opens with
  // its box disabled.
  form->voices().SetVoiceParametersForQuotedText(0, 1, 3, -2);
  {
    FormQuotedTextOptions dialog(form->voices());
    dialog.load();
    QStringList entries, names;
    for (int i = 0; i < dialog.ComboVoci->listCount(); ++i) entries << dialog.ComboVoci->list(i);
    for (int16_t i = 0; i < form->voices().GetVoicesCount(); ++i) names << form->voices().GetVoiceName(i);
    EXPECT_EQ(entries, names) << "each voice under its own name";
    // The dialog lists plain names, unlike the main voice box, which puts the vendor first.
    EXPECT_NE(entries, voiceBoxTexts());
    // The longest name of the installed engine's voices shows whole in the box.
    QComboBox longest;
    longest.setFont(dialog.ComboVoci->widget()->font());
    longest.addItem("Portuguese Brazil Male");
    EXPECT_GE(dialog.ComboVoci->widget()->width(), longest.sizeHint().width());
    EXPECT_EQ(dialog.CheckEnableVoiceForQuotedText->value(), 0);
    EXPECT_FALSE(dialog.ComboVoci->enabled());
    // Turning the option on enables the voice box and the knobs.
    dialog.CheckEnableVoiceForQuotedText->setValue(1);
    EXPECT_TRUE(dialog.ComboVoci->enabled());
    EXPECT_TRUE(dialog.SpeedKnob->button->enabled());
    // The user picks the next voice with the arrow key.
    dialog.ComboVoci->setListIndex(1);
    finishSpeaking();
    sapi::clearFakeEngineTranscript();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Activated so that setFocus and the key event below reach the box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 30000));
    dialog.ComboVoci->widget()->setFocus();
    QTest::keyClick(dialog.ComboVoci->widget(), Qt::Key_Down);
    EXPECT_EQ(dialog.ComboVoci->listIndex(), 2);
    finishSpeaking();
    auto calls = sapi::fakeEngineTranscript();
    ASSERT_EQ(calls.size(), 1u);
    // Moving the selection speaks the new voice's name with that voice at the dialog's speed and
    // pitch, not the main sliders'.
    EXPECT_EQ(calls[0].voiceName, "Carla");
    EXPECT_EQ(calls[0].text, "Carla");
    EXPECT_EQ(calls[0].rate, 3);
    EXPECT_EQ(calls[0].pitch, -2);
    sapi::clearFakeEngineTranscript();

    int key = forms::kVkUp, shift = 0;
    // Up raises the dialog's speed from 3 to 4, shown on the knob and spoken at the new rate.
    dialog.PictureSpeedButton_KeyDown(key, shift);
    EXPECT_EQ(dialog.Speed(), 4);
    EXPECT_EQ(dialog.SpeedKnob->frame->caption(), "4");
    finishSpeaking();
    calls = sapi::fakeEngineTranscript();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "4");
    EXPECT_EQ(calls[0].rate, 4);
    EXPECT_EQ(calls[0].pitch, -2);
    // The dialog lives in this block, so Cancel and its destruction happen before the checks that
    // follow.
    dialog.CommandCancel_Click();
  }
  EXPECT_EQ(form->voices().GetSpeedForQuoted(), 3) << "Cancel hands nothing back";
  EXPECT_FALSE(form->controls().menuCustomizeVoiceInQuotedText->checked());

  FormQuotedTextOptions dialog(form->voices());
  dialog.load();
  dialog.CheckEnableVoiceForQuotedText->setValue(1);
  dialog.ComboVoci->setListIndex(3);
  int key = forms::kVkSpace, shift = 0;
  // Space resets the dialog's pitch to 0.
  dialog.PicturePitchButton_KeyDown(key, shift);
  dialog.CommandOK_Click();
  EXPECT_TRUE(form->controls().menuCustomizeVoiceInQuotedText->checked());
  EXPECT_EQ(form->voices().GetVoiceSelectedForQuoted(), 3);
  EXPECT_EQ(form->voices().GetSpeedForQuoted(), 3);
  EXPECT_EQ(form->voices().GetPitchForQuoted(), 0);
}

TEST_F(QuotedVoiceTest, WithoutVoicesTheDialogOffersNothingAndHandsBackAnEmptyChoice) {
  // No engine is switched on, so there are no voices; the menu is checked beforehand to show that
  // OK clears it.
  form->controls().menuCustomizeVoiceInQuotedText->setChecked(true);
  form->voices().SetVoiceParametersForQuotedText(1, 2, 5, 5);
  FormQuotedTextOptions dialog(form->voices());
  dialog.load();
  // With no voices the option shows off even though it was remembered on.
  EXPECT_EQ(dialog.CheckEnableVoiceForQuotedText->value(), 0);
  EXPECT_EQ(dialog.ComboVoci->listCount(), 0);
  EXPECT_FALSE(dialog.ComboVoci->enabled());
  EXPECT_FALSE(dialog.PitchKnob->button->enabled());
  dialog.CommandOK_Click();
  EXPECT_FALSE(form->controls().menuCustomizeVoiceInQuotedText->checked());
  // OK hands back no voice, -1, and resets speed and pitch to 0.
  EXPECT_EQ(form->voices().GetVoiceSelectedForQuoted(), -1);
  EXPECT_EQ(form->voices().GetSpeedForQuoted(), 0);
  EXPECT_EQ(form->voices().GetPitchForQuoted(), 0);
}

}  // namespace

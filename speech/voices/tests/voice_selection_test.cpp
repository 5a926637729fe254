// The voice table on the main window: the voice box and quick-select menus it fills, applying a
// voice on both engines, and switching engines back and forth.
#include <gtest/gtest.h>
#include <sapi4/flite_engine_control.h>

#include <QSignalSpy>

#include "companions/character_art.h"
#include "shell/tests/speech_controller_test_access.h"
#include "voices/quick_select.h"
#include "voices_fixture.h"

namespace {

using Texts = std::vector<QString>;

// Lists each item of the named menu control array as caption=tag, the tag being the voice index
// the item selects.
QStringList menuItems(Form1& form, const char* arrayName) {
  QStringList items;
  for (forms::Control* item : form.controlArray(arrayName))
    items << static_cast<forms::MenuItem*>(item)->caption() + "=" + item->tag();
  return items;
}

// Whether the named menu is visible; the tests show a language menu is hidden when it has no
// voices.
bool menuShown(Form1& form, const char* menuName) {
  return form.find<forms::MenuItem>(menuName)->visible();
}

// Builds a fake older-engine voice from vendor Acme. The language id chooses its quick-select
// menu, 1040 under Italian and 1041 under other countries, as the tests below show.
sapi4::FakeEngine olderEngine(const char* speaker, int languageId, int gender = sapi4::kGenderMale) {
  sapi4::FakeEngine engine;
  engine.info = {gender, "Acme", 8000, languageId, std::string("Acme ") + speaker + " long name", speaker};
  return engine;
}

TEST_F(VoicesTest, TheVoiceTableFillsTheVoiceBoxAndTheQuickSelectMenus) {
  switchOnSapi5();
  ASSERT_EQ(voicesVars(form->voices()).VoiceCount, 4);
  EXPECT_EQ(voicesVars(form->voices()).Voices[1].Name, "Bruno Rossi");
  EXPECT_EQ(voicesVars(form->voices()).Voices[1].Vendor, "Acme");
  // Languages are kept as hex language ids; 0x40c is 1036, French, which puts Carla under the
  // French menu.
  EXPECT_EQ(voicesVars(form->voices()).Voices[2].Language, "40c");
  // The main box shows each voice as vendor then name.
  EXPECT_EQ(voiceBoxTexts(), (QStringList{"Acme Anna", "Acme Bruno Rossi", "Other Carla", "Acme Dario"}));
  EXPECT_EQ(menuItems(*form, "subMenuEnglishUS"), QStringList{"Anna=0"});
  EXPECT_EQ(menuItems(*form, "subMenuItalian"), (QStringList{"Bruno Rossi=1", "Dario=3"}));
  EXPECT_EQ(menuItems(*form, "subMenuFrench"), QStringList{"Carla=2"});
  EXPECT_TRUE(menuShown(*form, "menuItalian"));
  // A language menu with no voices is hidden.
  EXPECT_FALSE(menuShown(*form, "menuGerman"));
  EXPECT_FALSE(menuShown(*form, "menuOtherCountries"));
  // The remembered voice is chosen as by the user: applied, and announced while idle.
  EXPECT_EQ(form->controls().ComboVoci->listIndex(), 0);
  EXPECT_EQ(voicesVars(form->voices()).AppliedVoice, 0);
  // settle returns what was spoken meanwhile: the announcement of the remembered voice.
  EXPECT_EQ(settle(), Texts{"Anna."});

  // The older engine's voices replace every item: a Japanese engine has no menu of its own there.
  sapi4Engines.engines = {olderEngine("Kal", 1041), olderEngine("Paola", 1040, sapi4::kGenderFemale)};
  voicesVars(form->voices()).DSSFactory = sapi4Engines.factory();
  voicesVars(form->voices()).DSS = voicesVars(form->voices()).DSSFactory();
  form->voices().menuSAPI4_Click();
  // Older-engine voices show as speaker then vendor, the reverse of the order above.
  EXPECT_EQ(voiceBoxTexts(), (QStringList{"Kal Acme", "Paola Acme"}));
  // A language without a menu of its own goes under other countries with its id in parentheses.
  EXPECT_EQ(menuItems(*form, "subMenuOtherCountries"), QStringList{"Kal (1041)=0"});
  EXPECT_EQ(menuItems(*form, "subMenuItalian"), QStringList{"Paola=1"});
  // An emptied menu keeps one blank item and is hidden.
  EXPECT_EQ(menuItems(*form, "subMenuFrench"), QStringList{"="});
  EXPECT_FALSE(menuShown(*form, "menuFrench"));
  EXPECT_TRUE(menuShown(*form, "menuOtherCountries"));
}

TEST_F(VoicesTest, TheSpanishVoicesOfEspeakStandUnderSpainWithItsFlag) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  switchOnSapi5();
  // Tags 10 and 11 are the voices' indices in the eSpeak NG voice table.
  EXPECT_EQ(menuItems(*form, "subMenuSpanish"), (QStringList{"Spanish Male=10", "Spanish Female=11"}));
  EXPECT_TRUE(menuShown(*form, "menuSpanish"));
  EXPECT_FALSE(menuShown(*form, "menuOtherCountries"));

  form->find<forms::MenuItem>("subMenuSpanish", 1)->click();
  EXPECT_EQ(form->controls().ComboVoci->text(), "eSpeak NG Spanish Female");
  EXPECT_EQ(voicesVars(form->voices()).VoiceCountryName, u"Espa\u00f1ol de Espa\u00f1a"_qs);
  constexpr int kSpainFlag = 13;
  // The flag box must show the same pixels as the Spain banner.
  EXPECT_EQ(form->controls().ImageBandiera->picture().toImage(),
            form->controls().ImageBanner[kSpainFlag]->picture().toImage());
}

TEST_F(VoicesTest, AQuickSelectItemAppliesItsVoiceWithoutStoppingOrAnnouncing) {
  switchOnSapi5();
  settle();
  // Paused, so a change of voice is applied without announcing.
  setSpeechState(*form, State::Paused);
  form->find<forms::MenuItem>("subMenuItalian", 1)->click();
  EXPECT_EQ(voicesVars(form->voices()).SelectedVoice, 3);
  EXPECT_EQ(voicesVars(form->voices()).AppliedVoice, 3);
  EXPECT_EQ(voicesVars(form->voices()).Voice->Voice().GetAttribute("Name"), "Dario");
  // No speech request is made, so the paused speech is not stopped.
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::None);
  EXPECT_FALSE(form->controlEvents().locked());
  // The item also puts a #VOICE line naming the voice at the start of the text box.
  EXPECT_TRUE(form->controls().Text1->text().startsWith("#VOICE Dario"))
      << form->controls().Text1->text().toStdString();
}

TEST_F(VoicesTest, ImpostaVoceAppliesOnceWithTheVoicesOwnValues) {
  switchOnSapi5();
  settle();
  // With voices configured independently, applying a voice loads its own volume, speed and pitch.
  // With the country option on, the language name is taken as well.
  form->controls().menuConfigureVoicesIndependently->setChecked(true);
  form->controls().menuOnVoiceSelectSpeakCountryToo->setChecked(true);
  voicesVars(form->voices()).Voices[2].Volume = 30;
  voicesVars(form->voices()).Voices[2].Speed = 4;
  voicesVars(form->voices()).Voices[2].Pitch = -2;
  setSpeechState(*form, State::Paused);  // no announcement, so the voice is left as applied
  form->controls().ComboVoci->setListIndex(2);
  EXPECT_EQ(voicesVars(form->voices()).Voice->Voice().GetAttribute("Name"), "Carla");
  EXPECT_EQ(voicesVars(form->voices()).Voice->Volume(), 30);
  EXPECT_EQ(voicesVars(form->voices()).Voice->Rate(), 4);
  EXPECT_EQ(voicesVars(form->voices()).CurrentPitch, -2);
  EXPECT_EQ(voicesVars(form->voices()).SelectedVoiceSapi5, 2);
  EXPECT_EQ(voicesVars(form->voices()).VoiceCountryName, u"Français"_qs);
  EXPECT_EQ(form->controls().StatusBar[2]->caption(), "Other Carla");

  // Changed behind the form's back; ImpostaVoce for the voice already applied does not reapply it,
  // so the 77 survives.
  voicesVars(form->voices()).Voice->setVolume(77);
  form->voices().ImpostaVoce(2);
  EXPECT_EQ(voicesVars(form->voices()).Voice->Volume(), 77) << "the same voice is applied once";
  // Forgetting the applied voice makes ImpostaVoce apply voice 2 again, restoring its stored
  // volume 30.
  voicesVars(form->voices()).AppliedVoice = -1;
  form->voices().ImpostaVoce(2);
  EXPECT_EQ(voicesVars(form->voices()).Voice->Volume(), 30);

  setSpeechState(*form, State::Idle);
  form->controls().ComboVoci->setListIndex(0);
  // While idle the choice is announced, with the country after the name since that option is on.
  EXPECT_EQ(settle(), Texts{"Anna; English USA."});
}

TEST_F(VoicesTest, AShownCharacterTakesEachVoicesPictureSet) {
  using TalkingCharacter::Picture;
  switchOnSapi5();
  settle();
  form->companions().character().CheckShowCharacter->setValue(1);
  voicesVars(form->voices()).Voices[2].PictureIndex = 1;  // Carla's set, remembered from before
  const struct {
    int voice;
    bool female;
    int set;
  } steps[] = {
      {2, true, 1},   // the remembered set
      {1, false, 1},  // a voice without one takes the next set of its gender and keeps it
      {3, false, 2},
      {0, true, 2},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.voice);
    setSpeechState(*form, State::Paused);  // no announcement
    form->controls().ComboVoci->setListIndex(step.voice);
    EXPECT_EQ(voicesVars(form->voices()).Voices[size_t(step.voice)].PictureIndex, step.set);
    EXPECT_EQ(form->companions().character().face().pictureSet(step.female), step.set);
    EXPECT_EQ(form->companions().character().PictureCharacter->picture().toImage(),
              CharacterArt::PictureOf(step.female, step.set, Picture::Idle).toImage());
  }

  // The idle faces come from the set of the voice's gender.
  setSpeechState(*form, State::Idle);
  tick();  // to rest
  tick();  // the first tick at rest blinks
  // The last voice chosen is Anna, so the blink comes from the female set 2.
  EXPECT_EQ(form->companions().character().PictureCharacter->picture().toImage(),
            CharacterArt::PictureOf(true, 2, Picture::Blink).toImage());
}

// Bruno's own format is taken only when automatic format selection is on and speech is idle or
// speaking. Otherwise the format stays at type 22, entry 18; entries are types less 4.
TEST_F(VoicesTest, AVoicesOwnFormatIsTakenOnlyWhileIdleOrSpeaking) {
  struct Case {
    bool automatic;
    State state;
    long format;  // of Bruno, whose own format is 16 kHz 16 bit mono (entry 14)
    int16_t entry;
  };
  for (const Case& c : {Case{true, State::Idle, 18, 14}, Case{true, State::Speaking, 18, 14},
                        Case{true, State::Paused, 22, 18}, Case{true, State::Rendering, 22, 18},
                        Case{false, State::Idle, 22, 18}}) {
    SCOPED_TRACE(testing::Message() << c.automatic << " " << static_cast<int>(c.state));
    // A fresh form per case, so one case's format choice does not carry into the next.
    makeForm();
    form->voices().ListAudioFormats();
    switchOnSapi5();
    settle();
    form->controls().menuAutoSelectAudioFormat->setChecked(c.automatic);
    setSpeechState(*form, c.state);
    {
      // The box is set under the event lock so its own change handler is held back and ImpostaVoce
      // below applies the voice.
      EventLock lock(form->controlEvents());
      form->controls().ComboVoci->setListIndex(1);
    }
    form->voices().ImpostaVoce(1);
    EXPECT_EQ(voicesVars(form->voices()).Voice->AudioOutputStream()->Format.Type, c.format);
    EXPECT_EQ(form->controls().ComboAudioFormat->listIndex(), c.entry);
    EXPECT_EQ(voicesVars(form->voices()).AudioFormatIndexSapi5, c.entry);
    setSpeechState(*form, State::Idle);
  }
}

// The older engine's limits are centred on its own values. Speed 150 in 100..250 becomes 100..200,
// so slider 3 sends 150 + 3 x 5 = 165. Pitch 100 in 50..200 becomes 50..150, and slider 0 sends
// 100.
TEST_F(VoicesTest, AnOlderEngineVoiceGetsRangesAroundTheEnginesOwnValues) {
  struct Case {
    const char* failing;
    std::vector<std::string> calls;
    int32_t speedMin, speedMax;
  };
  const Case cases[] = {
      {"",
       {"setInitialized 1", "selectEngine 2", "setInitialized 1", "setVolumeLeft 32768",
        "setVolumeRight 32768", "setSpeed 165", "setPitch 100"},
       100,
       200},
      // A limit that cannot be read leaves its difference at 0: the range shrinks to the value.
      {"maxSpeed",
       {"setInitialized 1", "selectEngine 2", "setInitialized 1", "setVolumeLeft 32768",
        "setVolumeRight 32768", "setSpeed 150", "setPitch 100"},
       150,
       150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    makeForm();
    sapi4::FakeEngine second = olderEngine("Paola", 1040, sapi4::kGenderFemale);
    second.speed = 150, second.minSpeed = 100, second.maxSpeed = 250;
    second.pitch = 100, second.minPitch = 50, second.maxPitch = 200;
    sapi4Engines.engines = {olderEngine("Kal", 1033), second};
    sapi4Engines.failing = {c.failing};
    voicesVars(form->voices()).DSSFactory = sapi4Engines.factory();
    voicesVars(form->voices()).DSS = voicesVars(form->voices()).DSSFactory();
    voicesVars(form->voices()).DSS->setInitialized(1);
    voicesVars(form->voices()).SpeechEngine = kEngineSapi4;
    form->voices().EnumerateVoices();
    form->voices().SetVolume(50);
    form->voices().SetSpeed(3);
    form->voices().SetPitch(0);
    sapi4Engines.transcript.clear();
    // Voice 1 is sent to the engine as selectEngine 2; volume 50 goes to both channels as 32768.
    form->voices().ImpostaVoce(1);
    EXPECT_EQ(sapi4Engines.transcript, c.calls);
    EXPECT_EQ(voicesVars(form->voices()).Sapi4SpeedMin, c.speedMin);
    EXPECT_EQ(voicesVars(form->voices()).Sapi4SpeedMax, c.speedMax);
    EXPECT_EQ(voicesVars(form->voices()).Sapi4PitchMin, 50);
    EXPECT_EQ(voicesVars(form->voices()).Sapi4PitchMax, 150);
    EXPECT_EQ(voicesVars(form->voices()).SelectedVoiceSapi4, 1);
    EXPECT_EQ(sapi4Engines.latest(), voicesVars(form->voices()).DSS.get())
        << "each older-engine voice gets a fresh control";
  }
}

// Each engine remembers its own audio format entry and voice, and switching engines restores them.
TEST_F(VoicesTest, EachEngineKeepsItsOwnFormatAndVoice) {
  switchOnSapi5();
  settle();
  setSpeechState(*form, State::Paused);  // choices are applied without announcements
  form->controls().ComboVoci->setListIndex(3);
  form->controls().ComboAudioFormat->setListIndex(10);  // 12 kHz 16 bit mono
  ASSERT_EQ(voicesVars(form->voices()).AudioFormatIndexSapi5, 10);
  setSpeechState(*form, State::Idle);

  sapi4Engines.engines = {olderEngine("Kal", 1033), olderEngine("Paola", 1040)};
  voicesVars(form->voices()).DSSFactory = sapi4Engines.factory();
  voicesVars(form->voices()).DSS = voicesVars(form->voices()).DSSFactory();
  form->voices().menuSAPI4_Click();
  settle();
  // Entry 6 corresponds to type 10, as the stream's format shows; audio output and the quoted-text
  // voice are disabled on the older engine.
  EXPECT_EQ(form->controls().ComboAudioFormat->listIndex(), 6) << "11 kHz 16 bit mono the first time";
  EXPECT_EQ(voicesVars(form->voices()).AudioFormatIndexSapi4, 6);
  EXPECT_EQ(voicesVars(form->voices()).Voice->AudioOutputStream()->Format.Type, 10);
  EXPECT_FALSE(form->controls().ComboAudioOutput->enabled());
  EXPECT_FALSE(form->controls().menuCustomizeVoiceInQuotedText->enabled());
  setSpeechState(*form, State::Paused);
  form->controls().ComboVoci->setListIndex(1);
  form->controls().ComboAudioFormat->setListIndex(8);
  setSpeechState(*form, State::Idle);

  form->voices().menuSAPI5_Click();
  settle();
  EXPECT_EQ(form->controls().ComboAudioFormat->listIndex(), 10);
  // Returning restores entry 10, type 14, and voice 3.
  EXPECT_EQ(voicesVars(form->voices()).Voice->AudioOutputStream()->Format.Type, 14);
  EXPECT_EQ(form->controls().ComboVoci->listIndex(), 3);
  EXPECT_EQ(voicesVars(form->voices()).SpeechEngine, kEngineSapi5);
  EXPECT_TRUE(form->controls().ComboAudioOutput->enabled());

  form->voices().menuSAPI4_Click();
  // Switching back again brings back the older engine's entry 8 and voice 1.
  EXPECT_EQ(form->controls().ComboAudioFormat->listIndex(), 8);
  EXPECT_EQ(form->controls().ComboVoci->listIndex(), 1);
  EXPECT_EQ(voicesVars(form->voices()).SelectedVoice, 1);

  // The checked engine's menu does nothing, not even stop speech.
  setSpeechState(*form, State::Speaking);
  // Marked applied so the check below shows the click did not reapply or forget the voice.
  voicesVars(form->voices()).AppliedVoice = 1;
  form->voices().menuSAPI4_Click();
  EXPECT_EQ(form->Speech->state(), State::Speaking);
  EXPECT_EQ(voicesVars(form->voices()).AppliedVoice, 1);
}

// An engine with no voices disables the voice box, the sliders and the speak button, hides every
// language menu and shows one message.
TEST_F(VoicesTest, AnEngineWithoutVoicesLeavesNothingToChoose) {
  switchOnSapi5();
  settle();
  sapi4Engines.engines = {};
  voicesVars(form->voices()).DSSFactory = sapi4Engines.factory();
  voicesVars(form->voices()).DSS = voicesVars(form->voices()).DSSFactory();
  form->voices().menuSAPI4_Click();
  EXPECT_EQ(voicesVars(form->voices()).VoiceCount, 0);
  EXPECT_EQ(form->controls().ComboVoci->listCount(), 0);
  // isEnabledTo tests the widget and its parents up to the form, so a disabled container counts
  // too.
  EXPECT_FALSE(form->controls().ComboVoci->widget()->isEnabledTo(form.get()));
  EXPECT_FALSE(form->VolumeKnob->button->widget()->isEnabledTo(form.get()));
  EXPECT_FALSE(form->controls().SpeakButton->widget()->isEnabledTo(form.get()));
  for (const voices::LanguageMenu& menu : voices::kLanguageMenus)
    EXPECT_FALSE(menuShown(*form, menu.menuName));
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_EQ(dialogs.boxRequests[0].prompt, "No voices actually installed");

  // A voice number from before the switch is refused with the message for a voice that does not work.
  form->voices().ImpostaVoce(3);
  // -1 means no voice is applied.
  EXPECT_EQ(voicesVars(form->voices()).AppliedVoice, -1);
  ASSERT_EQ(dialogs.boxRequests.size(), 2u);
  EXPECT_TRUE(dialogs.boxRequests[1].prompt.startsWith("The voice you have selected isn't working.\r\n"));
  EXPECT_EQ(dialogs.boxRequests[1].style, forms::kMbOkOnly | forms::kMbIconExclamation);
  // A number past the empty table gives an empty name.
  EXPECT_TRUE(form->voices().GetVoiceName(3).isEmpty());

  form->voices().menuSAPI5_Click();
  // Switching back fills the table with the four voices again and re-enables the controls.
  EXPECT_EQ(voicesVars(form->voices()).VoiceCount, 4);
  EXPECT_TRUE(form->controls().ComboVoci->widget()->isEnabledTo(form.get()));
  EXPECT_TRUE(form->controls().SpeakButton->widget()->isEnabledTo(form.get()));
}

// Takes the sound at once, so a line is over as soon as it is synthesised.
class SilentSink : public sapi4::AudioSink {
 public:
  bool open(int) override { return true; }
  // Accepts every buffer and discards it.
  bool write(const int16_t*, size_t) override { return true; }
  void drain() override {}
  void abort() override {}
  void close() override {}
};

TEST_F(VoicesTest, ALineSpokenWithTheFliteEngineEndsWithAudioStop) {
  // The Flite engine control is built with a sink factory that makes SilentSinks.
  voicesVars(form->voices()).DSSFactory = [] {
    return std::make_unique<sapi4::FliteEngineControl>([] { return std::make_unique<SilentSink>(); });
  };
  voicesVars(form->voices()).DSS = voicesVars(form->voices()).DSSFactory();
  form->voices().menuSAPI4_Click();
  settle();
  ASSERT_GT(voicesVars(form->voices()).VoiceCount, 0);
  ASSERT_EQ(voicesVars(form->voices()).AppliedVoice, 0);
  // The spy is attached before speaking so an early AudioStop is not missed.
  QSignalSpy stops(voicesVars(form->voices()).DSS.get(), &sapi4::EngineControl::AudioStop);
  form->Speech->PlayTTS("Hello.");
  // Waits up to 60 seconds for the stop signal.
  EXPECT_TRUE(stops.wait(60000));
}

}  // namespace

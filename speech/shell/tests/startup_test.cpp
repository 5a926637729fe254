/*
 * Starts the whole main window on fake engines through StartupTest, then checks what load takes
 * from the settings file and the program folder and what unload writes back. The cases cover a
 * first run with no settings file, a file holding only SaveSettings, and a full set of non-default
 * keys that must come back unchanged. Others cover menus built from the .lng, .tab and .ia files,
 * the small-screen warning, remembered choices that no longer exist, and the older engine being
 * present or missing. The last ones cover having no voice at all and a main voice that cannot be
 * made.
 */
#include <sapi/token.h>

#include <functional>

#include "shell/tests/startup_fixture.h"

namespace {

using Settings = std::vector<std::pair<QString, QString>>;

TEST_F(StartupTest, FirstRunAppliesTheFixedSetAndWritesItAtExit) {
  // With no settings file, the fixed first-run set applies. The single table file gives the table
  // menu one entry, and that entry is checked.
  writeProgramFile("a.tab");
  Form1& f = start();
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(f.controlEvents().locked());
  EXPECT_FALSE(f.controls().Text1->Locked());
  EXPECT_EQ(f.scriptActions().silenceWav().size(), 9538);
  EXPECT_TRUE(f.controls().menuSAPI5->checked());
  EXPECT_FALSE(f.controls().menuSAPI4->checked());
  EXPECT_TRUE(f.controls().menuSaveSettings->checked());
  EXPECT_TRUE(f.controls().menuAutoSelectAudioFormat->checked());
  EXPECT_TRUE(f.controls().menuAlwaysSaveAudioWithMaxVolume->checked());
  EXPECT_TRUE(f.controls().menuSpeakVolumeTitleAndVolumeNumber->checked());
  EXPECT_TRUE(f.controls().menuTAGValidityOnlyForCurrentLine->checked());
  EXPECT_TRUE(f.controls().menuBalanced->checked());
  EXPECT_TRUE(f.controls().menuSplitSize[0]->checked());
  EXPECT_FALSE(f.controls().menuCustomizeVoiceInQuotedText->checked());
  EXPECT_FALSE(f.controls().menuOnVoiceSelectSpeakCountryToo->checked());
  EXPECT_TRUE(f.controls().CheckTracking->enabled());
  EXPECT_EQ(f.companions().character().CheckShowCharacter->value(), 1);
  EXPECT_EQ(f.Speech->outputFileType(), AudioFileType::Mp3);
  EXPECT_EQ(voicesVars(f.voices()).CurrentVolume, 50);
  // The fake modern engine offers three voices. The first is selected, and its name also fills the
  // third status-bar panel.
  EXPECT_EQ(voicesVars(f.voices()).VoiceCount, 3);
  EXPECT_EQ(f.controls().ComboVoci->listIndex(), 0);
  EXPECT_EQ(f.controls().StatusBar[2]->caption(), f.controls().ComboVoci->list(0));
  EXPECT_GE(f.controls().ComboAudioOutput->listIndex(), 0);
  EXPECT_TRUE(f.find<forms::MenuItem>("menuMultiLanguageFiles", 0)->checked());
  EXPECT_TRUE(f.find<forms::MenuItem>("menuConversionsTableItem", 0)->checked());

  f.unload();
  const SettingsFile s = settings();
  // At exit the first-run set is written out, because it turns SaveSettings on.
  EXPECT_EQ(s.read("SaveSettings"), "True");
  EXPECT_EQ(s.read("SpeechInterface"), "SAPI5");
  EXPECT_EQ(s.read("Volume"), "50");
  EXPECT_EQ(s.read("ExtensionFilterIndex"), "2");
  EXPECT_EQ(s.read("CharacterEnabled"), "1");
  EXPECT_EQ(s.read("VoiceForQuoted"), "False");
  // The index of the quoted-text voice is written only while that voice is on.
  EXPECT_EQ(s.read("VoiceForQuotedIndex", "absent"), "absent");
  EXPECT_EQ(s.read("FileCorrectionTable"), "a.tab");
  EXPECT_EQ(s.read("SplitMp3Size"), "0");
  // The 1280x1024 screen gives no warning, so the warning key is not written.
  EXPECT_EQ(s.read("ErrorResolutionShowed", "absent"), "absent");
}

// With only SaveSettings present, every other key falls back to its own default. Several of these
// defaults differ from the first-run set: the quoted-text voice and country announcement are on,
// and tracking is off and disabled.
TEST_F(StartupTest, AFileWithOnlySaveSettingsTakesEachKeysOwnDefault) {
  writeSettings({{"SaveSettings", "True"}});
  Form1& f = start();
  EXPECT_TRUE(f.controls().menuSaveSettings->checked());
  EXPECT_TRUE(
      f.controls().menuCustomizeVoiceInQuotedText->checked());  // the quoted-text voice defaults to on
  EXPECT_FALSE(f.controls().CheckTracking->enabled());
  EXPECT_EQ(f.controls().CheckTracking->value(), 0);
  EXPECT_TRUE(f.controls().menuOnVoiceSelectSpeakCountryToo->checked());
  EXPECT_TRUE(f.controls().menuAutoSelectAudioFormat->checked());
  EXPECT_TRUE(f.controls().menuSpeakVolumeTitleAndVolumeNumber->checked());
  EXPECT_FALSE(f.controls().menuConfigureVoicesIndependently->checked());
  EXPECT_FALSE(f.controls().menuAutoLoad->checked());
  EXPECT_EQ(f.companions().character().CheckShowCharacter->value(), 1);
  EXPECT_EQ(voicesVars(f.voices()).CurrentVolume, 50);
  EXPECT_EQ(f.Speech->outputFileType(), AudioFileType::Mp3);
  EXPECT_TRUE(f.controls().menuBalanced->checked());
  f.unload();
  // The quoted-text voice is on here, so its index is written, as 0.
  EXPECT_EQ(settings().read("VoiceForQuoted"), "True");
  EXPECT_EQ(settings().read("VoiceForQuotedIndex"), "0");
}

// Every key with a value that differs from its default; start-up applies each
// and the exit writes each back as it was.
TEST_F(StartupTest, EveryKeyIsAppliedAndWrittenBackUnchanged) {
  const std::vector<sapi::SpObjectToken> outputs = sapi::audioOutputTokens();
  ASSERT_FALSE(outputs.empty());
  // The last output device is used so that a choice other than the first proves DeviceAudioOutput
  // was applied.
  const QString lastOutput = outputs.back().GetDescription();
  // "b.ia" and "z table.tab" are the second files of their kinds, so the remembered choices show
  // up as menu item 1.
  writeProgramFile("a.ia", "");
  writeProgramFile("b.ia", "");
  writeProgramFile("a.tab");
  writeProgramFile("z table.tab");
  writeProgramFile("Deutsch.lng", "");
  const QString document = testmain::scratchPath("last doc.txt");
  {
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Hello world, again.\r\n");
  }
  // Per-voice keys join the engine's voice group with the voice name. Anna (voice 0) gets values
  // of her own, while the selected voice 1, Bruno, carries the same values as the global knobs.
  const Settings fixture = {
      {"FileLNGForTranslate", ""},
      {"ErrorResolutionShowed", "True"},
      {"SpeechInterface", "SAPI5"},
      {"Tracking", "1"},
      {"Mp3Quality", "OptimizeQuality"},
      {"FontName", "DejaVu Sans Mono"},
      {"FontSize", "14"},
      {"IAReply", "True"},
      {"VerboseMode", "True"},
      {"SpeakVolumeNumberAndVolumeTitle", "True"},
      {"SpeakVolumeTitleAndVolumeNumber", "False"},
      {"SaveSettings", "True"},
      {"WordWrap", "True"},
      {"RunWithIdlePriority", "False"},
      {"CharacterEnabled", "0"},
      {"ASREngine", "0"},
      {"ASRAudioInput", "0"},
      {"VoiceForQuoted", "False"},
      {"AddInitialAndFinalSilence", "True"},
      {"AutoFormatHard", "False"},
      {"AutoFormat", "True"},
      {"AutoApplyConversionsTable", "True"},
      {"OnVoiceSelectSpeakCountryToo", "False"},
      {"AutoSelectAudioFormat", "False"},
      {"AlwaysSaveAudioWithMaxVolume", "False"},
      {"TAGValidityOnlyForCurrentLine", "False"},
      {"KeyboardEditMode", "True"},
      {"SplitMp3Size", "2"},
      {"AutoLoadLastSaved", "True"},
      {"LastSavedFilename", document},
      {"LastCursorPosition", "6"},
      {"SpeechLineOnEnterPressed", "0"},
      {"ConfigureVoicesIndependently", "True"},
      {"ExtensionFilterIndex", "1"},
      {"Volume", "70"},
      {"Speed", "3"},
      {"Pitch", "-2"},
      {"VoceSAPI4Selezionata", "0"},
      {"VoceSAPI5Selezionata", "1"},
      {"Volume_Fake VoicesAnna", "40"},
      {"Speed_Fake VoicesAnna", "-4"},
      {"Pitch_Fake VoicesAnna", "5"},
      {"Volume_Fake VoicesBruno", "70"},
      {"Speed_Fake VoicesBruno", "3"},
      {"Pitch_Fake VoicesBruno", "-2"},
      {"FileAIPersonality", "b.ia"},
      {"FileCorrectionTable", "z table.tab"},
      {"AudioFormatSAPI4", "-1"},
      {"AudioFormat", "3"},
      {"DeviceAudioOutput", lastOutput},
  };
  writeSettings(fixture);

  Form1& f = start();
  // No message box is shown: the warning is already marked as shown, and the default screen is
  // large enough anyway.
  EXPECT_TRUE(messages().empty());
  struct Applied {
    const char* what;
    std::function<bool(Form1&)> holds;
  } applied[] = {
      {"engine",
       [](Form1& f) {
         return f.controls().menuSAPI5->checked() && voicesVars(f.voices()).SpeechEngine == kEngineSapi5;
       }},
      {"tracking",
       [](Form1& f) {
         return f.controls().CheckTracking->value() == 1 && f.controls().CheckTracking->enabled();
       }},
      {"mp3 quality",
       [](Form1& f) {
         return f.controls().menuOptimizeQuality->checked() && !f.controls().menuBalanced->checked();
       }},
      {"font",
       [](Form1& f) {
         return f.controls().Text1->FontName() == "DejaVu Sans Mono" && f.controls().Text1->FontSize() == 14;
       }},
      {"chat-bot reply",
       [](Form1& f) {
         return f.controls().CheckIA->value() == 1 && f.controls().CheckSpeechLineOnPressEnter->value() == 0;
       }},
      {"verbose", [](Form1& f) { return f.controls().menuVerbose->checked(); }},
      {"volume announcement order",
       [](Form1& f) {
         return f.controls().menuSpeakVolumeNumberAndVolumeTitle->checked() &&
                !f.controls().menuSpeakVolumeTitleAndVolumeNumber->checked();
       }},
      {"word wrap",
       [](Form1& f) { return f.controls().menuWordWrap->checked() && f.controls().Text1->WordWrap(); }},
      {"character",
       [](Form1& f) {
         return f.companions().character().CheckShowCharacter->value() == 0 && !f.companions().character().face().shown();
       }},
      {"quoted voice", [](Form1& f) { return !f.controls().menuCustomizeVoiceInQuotedText->checked(); }},
      {"silence", [](Form1& f) { return f.controls().menuAddInitialAndFinalSilence->checked(); }},
      {"auto format",
       [](Form1& f) {
         return f.controls().menuAutoFormat->checked() && !f.controls().menuAutoFormatHard->checked();
       }},
      {"auto tables", [](Form1& f) { return f.controls().menuAutoApplyConversionsTable->checked(); }},
      {"country", [](Form1& f) { return !f.controls().menuOnVoiceSelectSpeakCountryToo->checked(); }},
      {"auto format select", [](Form1& f) { return !f.controls().menuAutoSelectAudioFormat->checked(); }},
      {"max volume", [](Form1& f) { return !f.controls().menuAlwaysSaveAudioWithMaxVolume->checked(); }},
      {"tags for line", [](Form1& f) { return !f.controls().menuTAGValidityOnlyForCurrentLine->checked(); }},
      {"tab key", [](Form1& f) { return f.controls().menuKeyboardEditMode->checked(); }},
      {"split",
       [](Form1& f) {
         return f.controls().menuSplitSize[2]->checked() && !f.controls().menuSplitSize[0]->checked();
       }},
      {"reopened",
       [&document](Form1& f) {
         return f.document().path() == document && f.controls().Text1->SelStart() == 6;
       }},
      {"voices independent",
       [](Form1& f) { return f.controls().menuConfigureVoicesIndependently->checked(); }},
      {"per-voice values",
       [](Form1& f) {
         return voicesVars(f.voices()).Voices[0].Volume == 40 &&
                voicesVars(f.voices()).Voices[0].Speed == -4 && voicesVars(f.voices()).Voices[0].Pitch == 5;
       }},
      {"file type", [](Form1& f) { return f.Speech->outputFileType() == AudioFileType::Wav; }},
      {"knobs",
       [](Form1& f) {
         return voicesVars(f.voices()).CurrentVolume == 70 && voicesVars(f.voices()).CurrentSpeed == 3 &&
                voicesVars(f.voices()).CurrentPitch == -2;
       }},
      {"voice",
       [](Form1& f) {
         return voicesVars(f.voices()).SelectedVoice == 1 && f.controls().ComboVoci->listIndex() == 1;
       }},
      {"personality", [](Form1& f) { return f.find<forms::MenuItem>("menuAIItem", 1)->checked(); }},
      {"table", [](Form1& f) { return f.find<forms::MenuItem>("menuConversionsTableItem", 1)->checked(); }},
      {"audio format",
       [](Form1& f) {
         return voicesVars(f.voices()).AudioFormatIndexSapi5 == 3 &&
                f.controls().ComboAudioFormat->listIndex() == 3;
       }},
      {"device",
       [&lastOutput](Form1& f) {
         return f.controls().ComboAudioOutput->list(f.controls().ComboAudioOutput->listIndex()) == lastOutput;
       }},
      {"resolution warned", [](Form1& f) { return f.resolutionWarned(); }},
  };
  // Each check carries its name, so a failure shows which key was not applied.
  for (const auto& a : applied) EXPECT_TRUE(a.holds(f)) << a.what;

  f.unload();
  for (const auto& [key, value] : fixture)
    EXPECT_EQ(settings().read(key, "absent"), value) << key.toStdString();
  // Carla Rossi has no keys in the fixture, so her volume is written with its default.
  EXPECT_EQ(settings().read("Volume_Fake VoicesCarla Rossi"),
            "50");  // the default, written out
}

TEST_F(StartupTest, LanguageFileOfTheSettingsIsCheckedAndLoaded) {
  writeProgramFile("deutsch.lng", "");
  writeProgramFile("italiano.lng", "");
  writeSettings({{"FileLNGForTranslate", "italiano.lng"}});
  Form1& f = start();
  const auto items = f.controlArray("menuMultiLanguageFiles");
  // Item 0 is always present, and each .lng file adds one item. The caption is the file name
  // without its extension, capitalized ("deutsch.lng" gives "Deutsch"), and the tag keeps the file
  // name.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1]->caption(), "Deutsch");
  EXPECT_EQ(items[2]->tag(), "italiano.lng");
  EXPECT_FALSE(static_cast<forms::MenuItem*>(items[0])->checked());
  EXPECT_TRUE(static_cast<forms::MenuItem*>(items[2])->checked());
  // The language is not the user's change: the exit leaves the key alone.
  settings().write("FileLNGForTranslate", "kept.lng");
  f.unload();
  EXPECT_EQ(settings().read("FileLNGForTranslate"), "kept.lng");
}

TEST_F(StartupTest, FileBuiltMenusTakeProperCaptionsOrAreDisabled) {
  Form1& f = start();
  auto tables = f.controlArray("menuConversionsTableItem");
  ASSERT_EQ(tables.size(), 1u);
  // Without any .tab file, the table menu has one empty item and the table commands are disabled.
  // The AI menu is disabled as well, since there is no .ia file.
  EXPECT_EQ(tables[0]->caption(), "");
  EXPECT_FALSE(f.controls().menuSelectConversionsTable->enabled());
  EXPECT_FALSE(f.controls().menuApplyConversionsTable->enabled());
  EXPECT_FALSE(f.controls().menuAutoApplyConversionsTable->enabled());
  EXPECT_FALSE(f.controls().menuSelectAI->enabled());
  // The first window is destroyed before the files are added, so the second start reads the folder
  // afresh.
  form.reset();

  writeProgramFile("my table.tab");
  writeProgramFile("NAMES.tab");
  writeProgramFile("units.tab");
  Form1& g = start();
  tables = g.controlArray("menuConversionsTableItem");
  ASSERT_EQ(tables.size(), 3u);
  QStringList captions;
  for (auto* item : tables) captions << item->caption() + "=" + item->tag();
  captions.sort();
  // Captions are the file names without extension in title case ("my table.tab" gives "My Table",
  // "NAMES.tab" gives "Names"). They are sorted first because their order in the menu is not
  // checked.
  EXPECT_EQ(captions, QStringList({"My Table=my table.tab", "Names=NAMES.tab", "Units=units.tab"}));
  EXPECT_TRUE(g.controls().menuSelectConversionsTable->enabled());
}

TEST_F(StartupTest, SmallScreenWarnsOnceAcrossRuns) {
  // A screen 720 pixels high gets one critical box, and resizing is turned off.
  forms::setScreenPixelsForTest(QSize(1280, 720));
  writeSettings({{"SaveSettings", "False"}});
  start();
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_EQ(dialogs.boxRequests[0].prompt, "Orabel requires at least 1024x768 resolution screen.");
  EXPECT_EQ(dialogs.boxRequests[0].title, "Orabel");
  EXPECT_EQ(dialogs.boxRequests[0].style, forms::kMbIconCritical);
  EXPECT_FALSE(form->resizeEnabled());
  form->unload();
  EXPECT_EQ(settings().read("ErrorResolutionShowed"),
            "True");  // written although settings are not saved

  start();
  // Message boxes are recorded across both starts, so a count that stays at 1 means the second run
  // showed none.
  EXPECT_EQ(dialogs.boxRequests.size(), 1u);
}

TEST_F(StartupTest, RememberedVoiceOutsideTheListSelectsTheFirst) {
  // Index 3 is past the three voices and the device no longer exists, so each choice falls back to
  // the first entry.
  writeSettings({{"VoceSAPI5Selezionata", "3"}, {"DeviceAudioOutput", "gone device"}});
  Form1& f = start();
  EXPECT_EQ(f.controls().ComboVoci->listIndex(), 0);
  EXPECT_EQ(voicesVars(f.voices()).SelectedVoice, 0);
  EXPECT_EQ(f.controls().ComboAudioOutput->listIndex(), 0);
}

TEST_F(StartupTest, OlderEngineNamedButMissingKeepsTheChoice) {
  // When the older engine cannot be created, its menu item is disabled and unchecked. The SAPI5
  // item is left unchecked too, although the modern engine runs with its three voices. The SAPI4
  // choice is still written back at exit.
  sapi4Engines.failing = {"create"};
  writeSettings({{"SpeechInterface", "SAPI4"}});
  Form1& f = start();
  EXPECT_FALSE(f.controls().menuSAPI4->enabled());
  EXPECT_FALSE(f.controls().menuSAPI4->checked());
  EXPECT_FALSE(f.controls().menuSAPI5->checked());
  EXPECT_EQ(voicesVars(f.voices()).SpeechEngine, kEngineSapi5);
  EXPECT_EQ(voicesVars(f.voices()).VoiceCount, 3);
  f.unload();
  EXPECT_EQ(settings().read("SpeechInterface"), "SAPI4");
}

TEST_F(StartupTest, OlderEngineIsUsedWhenNamedAndPresent) {
  writeSettings({{"SpeechInterface", "SAPI4"}});
  Form1& f = start();
  EXPECT_TRUE(f.controls().menuSAPI4->checked());
  EXPECT_EQ(voicesVars(f.voices()).SpeechEngine, kEngineSapi4);
  ASSERT_EQ(f.controls().ComboVoci->listCount(), 1);
  // The older engine's voice is listed as its speaker name and maker joined by a blank.
  EXPECT_EQ(f.controls().ComboVoci->list(0), "Old Old Maker");
}

TEST_F(StartupTest, NoVoiceDisablesEverythingAndWritesNothing) {
  sapi4Engines.engines.clear();
  const Settings fixture = {{"SpeechInterface", "SAPI4"}, {"Volume", "20"}};
  writeSettings(fixture);
  // With no older engine installed, one exclamation box appears, the window stays loaded with its
  // controls disabled, and the /wav command line is not acted on.
  Form1& f = start({"/wav", testmain::scratchPath("missing.txt")});
  ASSERT_EQ(messages(), std::vector<QString>{"No voices actually installed"});
  EXPECT_EQ(dialogs.boxRequests[0].style, forms::kMbIconExclamation);
  EXPECT_FALSE(f.isUnloaded());
  EXPECT_FALSE(f.controls().menuSaveSettings->enabled());
  EXPECT_FALSE(f.controls().SpeakButton->enabled());
  EXPECT_FALSE(f.controls().ComboVoci->enabled());
  EXPECT_EQ(f.Speech->renderJob().target().kind,
            RenderKind::Interactive);  // the command line is not acted on
  f.controls().menuSaveSettings->setChecked(false);
  f.unload();
  // After SaveSettings is unchecked, unload leaves the written keys as they were and adds no
  // SaveSettings key.
  for (const auto& [key, value] : fixture) EXPECT_EQ(settings().read(key), value);
  EXPECT_EQ(settings().read("SaveSettings", "absent"), "absent");
}

TEST_F(StartupTest, MainVoiceThatCannotBeMadeEndsTheProgram) {
  form = std::make_unique<Form1>();
  form->controls().TimerSpeech->setEnabled(false);
  // A factory that returns no voice makes load show one box, unload the form and end the run with
  // exit code 1, without creating a settings file.
  form->MainVoiceFactory = [] { return std::unique_ptr<sapi::SpVoice>(); };
  form->load();
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_TRUE(dialogs.boxRequests[0].prompt.startsWith(
      "Orabel can't start.\r\nThe speech engine could not be started: install the espeak-ng package."));
  EXPECT_TRUE(form->isUnloaded());
  EXPECT_EQ(form->run().exitCode(), 1);
  EXPECT_FALSE(settings().exists());
}

}  // namespace

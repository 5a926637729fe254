// Shutdown: whatever closes the main window ends here. Speech in progress is
// stopped, the settings file is written (every option only when saving on exit
// is chosen; never by a hidden run), recognition is stopped, the engines are released and the
// secondary windows unloaded. Only the question about edited text before it (unsaved_text.cpp)
// can keep the window open; once here, closing cannot be cancelled.
#include "shell/form1.h"

namespace {

using SettingsValue::fromSwitch;

// The file name of the first checked item of a file-built menu, "" when none is
// checked.
QString checkedFile(const std::vector<forms::Control*>& items, bool* anyChecked = nullptr) {
  for (forms::Control* item : items) {
    if (static_cast<forms::MenuItem*>(item)->checked()) {
      if (anyChecked) *anyChecked = true;
      return item->tag();
    }
  }
  if (anyChecked) *anyChecked = false;
  return {};
}

}  // namespace

void Form1::Form_Unload(int& /*cancel*/) {
  run_.startClosing();
  if (Speech->state() == State::Speaking || Speech->state() == State::Paused ||
      Speech->state() == State::PausedListening || Speech->state() == State::Listening) {
    Speech->stop();
  }
  // A hidden run is a tool's run: what its document changed (a VOICE line, say) is no new default.
  if (voices_.voiceCount() > 0 && !run_.hiddenRun()) {
    const SettingsFile settings = SettingsFile::batch();  // one rewrite of the file for every key
    WriteSettings(settings);
    settings.save();
  }
  if (!listening_.recognitionStatus().off()) listening_.StopRecognition();

  // A close asked for by the tick (a script's CLOSE, the end of a render) returns into the tick,
  // which still holds the engines: they go with the window object, and no further tick comes.
  controls().TimerSpeech->setEnabled(false);
  CommonDialog.reset();
  PathManager.reset();

  ReplaceWindow.unload();
  sideWindows_.unload();
  renderView_.WaitToShutdownWindow.unload();
  renderView_.WaitToSavingWindow.unload();
  FindWindow.unload();
}

void Form1::WriteSettings(const SettingsFile& settings) {
  const auto write = [&settings](const char* key, const QString& value) {
    settings.write(QString::fromLatin1(key), value);
  };
  const auto writeCheck = [&write](const char* key, const forms::MenuItem* item) {
    write(key, fromSwitch(item->checked()));
  };
  const auto number = [](auto value) { return QString::number(value); };

  writeCheck("SaveSettings", controls().menuSaveSettings);
  if (resolutionWarned_) write("ErrorResolutionShowed", SettingsValue::kTrue);
  if (LanguageChanged) {
    bool anyChecked = false;
    const QString language = checkedFile(controlArray(QStringLiteral("menuMultiLanguageFiles")), &anyChecked);
    if (anyChecked) write("FileLNGForTranslate", language);
  }
  if (!controls().menuSaveSettings->checked()) return;

  write("SpeechInterface",
        controls().menuSAPI5->checked() ? QStringLiteral("SAPI5") : QStringLiteral("SAPI4"));
  const bool quoted = controls().menuCustomizeVoiceInQuotedText->checked();
  writeCheck("VoiceForQuoted", controls().menuCustomizeVoiceInQuotedText);
  if (quoted) {
    write("VoiceForQuotedIndex", number(voices_.GetVoiceSelectedForQuoted()));
    write("VoiceForQuotedSpeed", number(voices_.GetSpeedForQuoted()));
    write("VoiceForQuotedPitch", number(voices_.GetPitchForQuoted()));
  }
  write("FileAIPersonality", checkedFile(controlArray(QStringLiteral("menuAIItem"))));
  write("FileCorrectionTable", checkedFile(controlArray(QStringLiteral("menuConversionsTableItem"))));
  write("Mp3Quality", controls().menuOptimizeSize->checked()      ? QStringLiteral("OptimizeSize")
                      : controls().menuOptimizeQuality->checked() ? QStringLiteral("OptimizeQuality")
                                                                  : QStringLiteral("Balanced"));
  write("AudioFormat", number(voices_.formatEntry(false)));
  write("AudioFormatSAPI4", number(voices_.formatEntry(true)));
  write("DeviceAudioOutput", controls().ComboAudioOutput->list(controls().ComboAudioOutput->listIndex()));
  write("ASREngine", number(listening_.recognitionStatus().recognizerIndex()));
  write("ASRAudioInput", number(listening_.recognitionStatus().audioInputIndex()));
  writeCheck("RunWithIdlePriority", controls().menuRunWithIdlePriority);
  write("FontName", controls().Text1->FontName());
  write("FontSize", number(controls().Text1->FontSize()));
  write("IAReply", fromSwitch(controls().CheckIA->value() == 1));
  writeCheck("WordWrap", controls().menuWordWrap);
  writeCheck("AutoSelectAudioFormat", controls().menuAutoSelectAudioFormat);
  writeCheck("VerboseMode", controls().menuVerbose);
  writeCheck("SpeakVolumeNumberAndVolumeTitle", controls().menuSpeakVolumeNumberAndVolumeTitle);
  writeCheck("SpeakVolumeTitleAndVolumeNumber", controls().menuSpeakVolumeTitleAndVolumeNumber);
  writeCheck("AutoFormatHard", controls().menuAutoFormatHard);
  write("AutoFormat",
        fromSwitch(controls().menuAutoFormat->checked() && !controls().menuAutoFormatHard->checked()));
  writeCheck("AutoApplyConversionsTable", controls().menuAutoApplyConversionsTable);
  writeCheck("AddInitialAndFinalSilence", controls().menuAddInitialAndFinalSilence);
  writeCheck("OnVoiceSelectSpeakCountryToo", controls().menuOnVoiceSelectSpeakCountryToo);
  writeCheck("AlwaysSaveAudioWithMaxVolume", controls().menuAlwaysSaveAudioWithMaxVolume);
  writeCheck("TAGValidityOnlyForCurrentLine", controls().menuTAGValidityOnlyForCurrentLine);
  writeCheck("KeyboardEditMode", controls().menuKeyboardEditMode);
  writeCheck("ConfigureVoicesIndependently", controls().menuConfigureVoicesIndependently);
  const bool autoLoad = controls().menuAutoLoad->checked();
  writeCheck("AutoLoadLastSaved", controls().menuAutoLoad);
  write("LastSavedFilename", autoLoad ? document_.path() : QString());
  write("LastCursorPosition", autoLoad ? number(controls().Text1->SelStart()) : QString());
  write("Tracking", number(controls().CheckTracking->value()));
  write("Volume", number(voices_.currentVolume()));
  write("Speed", number(voices_.currentSpeed()));
  write("Pitch", number(voices_.currentPitch()));
  write("CharacterEnabled", number(companions_.character().CheckShowCharacter->value()));
  write("VoceSAPI5Selezionata", number(voices_.rememberedVoice(false)));
  write("VoceSAPI4Selezionata", number(voices_.rememberedVoice(true)));
  write("SpeechLineOnEnterPressed", number(controls().CheckSpeechLineOnPressEnter->value()));
  write("ExtensionFilterIndex", number(static_cast<int16_t>(Speech->outputFileType())));
  for (const forms::MenuItem* item : controls().menuSplitSize) {
    if (item->checked()) {
      write("SplitMp3Size", number(item->index()));
      break;
    }
  }
  if (controls().menuConfigureVoicesIndependently->checked()) {
    for (const VoiceInfo& voice : voices_.voiceTable()) {
      const QString who = voice.Vendor + voice.Name;
      settings.write("Volume_" + who, number(voice.Volume));
      settings.write("Speed_" + who, number(voice.Speed));
      settings.write("Pitch_" + who, number(voice.Pitch));
    }
  }
}

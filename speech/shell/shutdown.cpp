// Shutdown: whatever closes the main window ends here. Speech in progress is
// stopped, the settings file is written (every option only when saving on exit
// is chosen; never by a hidden run), recognition is stopped, the engines are released and the
// secondary windows unloaded. Closing cannot be cancelled.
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
  TimerSpeech->setEnabled(false);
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

  writeCheck("SaveSettings", menuSaveSettings);
  if (resolutionWarned_) write("ErrorResolutionShowed", SettingsValue::kTrue);
  if (LanguageChanged) {
    bool anyChecked = false;
    const QString language = checkedFile(controlArray(QStringLiteral("menuMultiLanguageFiles")), &anyChecked);
    if (anyChecked) write("FileLNGForTranslate", language);
  }
  if (!menuSaveSettings->checked()) return;

  write("SpeechInterface", menuSAPI5->checked() ? QStringLiteral("SAPI5") : QStringLiteral("SAPI4"));
  const bool quoted = menuCustomizeVoiceInQuotedText->checked();
  writeCheck("VoiceForQuoted", menuCustomizeVoiceInQuotedText);
  if (quoted) {
    write("VoiceForQuotedIndex", number(voices_.GetVoiceSelectedForQuoted()));
    write("VoiceForQuotedSpeed", number(voices_.GetSpeedForQuoted()));
    write("VoiceForQuotedPitch", number(voices_.GetPitchForQuoted()));
  }
  write("FileAIPersonality", checkedFile(controlArray(QStringLiteral("menuAIItem"))));
  write("FileCorrectionTable", checkedFile(controlArray(QStringLiteral("menuConversionsTableItem"))));
  write("Mp3Quality", menuOptimizeSize->checked()      ? QStringLiteral("OptimizeSize")
                      : menuOptimizeQuality->checked() ? QStringLiteral("OptimizeQuality")
                                                       : QStringLiteral("Balanced"));
  write("AudioFormat", number(voices_.formatEntry(false)));
  write("AudioFormatSAPI4", number(voices_.formatEntry(true)));
  write("DeviceAudioOutput", ComboAudioOutput->list(ComboAudioOutput->listIndex()));
  write("ASREngine", number(listening_.recognitionStatus().recognizerIndex()));
  write("ASRAudioInput", number(listening_.recognitionStatus().audioInputIndex()));
  writeCheck("RunWithIdlePriority", menuRunWithIdlePriority);
  write("FontName", Text1->FontName());
  write("FontSize", number(Text1->FontSize()));
  write("IAReply", fromSwitch(CheckIA->value() == 1));
  writeCheck("WordWrap", menuWordWrap);
  writeCheck("AutoSelectAudioFormat", menuAutoSelectAudioFormat);
  writeCheck("VerboseMode", menuVerbose);
  writeCheck("SpeakVolumeNumberAndVolumeTitle", menuSpeakVolumeNumberAndVolumeTitle);
  writeCheck("SpeakVolumeTitleAndVolumeNumber", menuSpeakVolumeTitleAndVolumeNumber);
  writeCheck("AutoFormatHard", menuAutoFormatHard);
  write("AutoFormat", fromSwitch(menuAutoFormat->checked() && !menuAutoFormatHard->checked()));
  writeCheck("AutoApplyConversionsTable", menuAutoApplyConversionsTable);
  writeCheck("AddInitialAndFinalSilence", menuAddInitialAndFinalSilence);
  writeCheck("OnVoiceSelectSpeakCountryToo", menuOnVoiceSelectSpeakCountryToo);
  writeCheck("AlwaysSaveAudioWithMaxVolume", menuAlwaysSaveAudioWithMaxVolume);
  writeCheck("TAGValidityOnlyForCurrentLine", menuTAGValidityOnlyForCurrentLine);
  writeCheck("KeyboardEditMode", menuKeyboardEditMode);
  writeCheck("ConfigureVoicesIndependently", menuConfigureVoicesIndependently);
  const bool autoLoad = menuAutoLoad->checked();
  writeCheck("AutoLoadLastSaved", menuAutoLoad);
  write("LastSavedFilename", autoLoad ? document_.path() : QString());
  write("LastCursorPosition", autoLoad ? number(Text1->SelStart()) : QString());
  write("Tracking", number(CheckTracking->value()));
  write("Volume", number(voices_.currentVolume()));
  write("Speed", number(voices_.currentSpeed()));
  write("Pitch", number(voices_.currentPitch()));
  write("CharacterEnabled", number(companions_.character().CheckShowCharacter->value()));
  write("VoceSAPI5Selezionata", number(voices_.rememberedVoice(false)));
  write("VoceSAPI4Selezionata", number(voices_.rememberedVoice(true)));
  write("SpeechLineOnEnterPressed", number(CheckSpeechLineOnPressEnter->value()));
  write("ExtensionFilterIndex", number(static_cast<int16_t>(Speech->outputFileType())));
  for (const forms::MenuItem* item : menuSplitSize) {
    if (item->checked()) {
      write("SplitMp3Size", number(item->index()));
      break;
    }
  }
  if (menuConfigureVoicesIndependently->checked()) {
    for (const VoiceInfo& voice : voices_.voiceTable()) {
      const QString who = voice.Vendor + voice.Name;
      settings.write("Volume_" + who, number(voice.Volume));
      settings.write("Speed_" + who, number(voice.Speed));
      settings.write("Pitch_" + who, number(voice.Pitch));
    }
  }
}

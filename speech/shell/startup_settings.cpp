// Start-up's use of the settings file: every key read in its order and applied
// through the handler the user would click, or by setting the option's check
// mark where a handler only records it; and the fixed set of a first run, when
// there is no settings file at all.
#include <algorithm>

#include "shell/form1.h"
#include "shell/list_entry.h"

namespace {

using SettingsValue::isOn;
using SettingsValue::lenientNumber;

// Clamps before narrowing, so no value wraps around: 40000 with the int16 bounds gives 32767, and
// 15 with the bounds -10 to 10 gives 10.
int16_t clamped(int32_t value, int32_t low, int32_t high) {
  return static_cast<int16_t>(std::clamp(value, low, high));
}

// The index of the first item of the control array whose file name is
// `fileName`, or -1.
int itemWithFile(const std::vector<forms::Control*>& items, const QString& fileName) {
  for (forms::Control* item : items)
    if (item->tag() == fileName) return item->index();
  return -1;
}

}  // namespace

// Reads every key with its own default, missing keys giving the default. Returns true only when
// the remembered voice indexes an entry of the voice box; otherwise the caller selects entry 0.
bool Form1::ApplySettings(const SettingsFile& settings) {
  const auto read = [&settings](const char* key, const char* defaultValue = "") {
    return settings.read(QString::fromLatin1(key), QString::fromLatin1(defaultValue));
  };
  const auto on = [&read](const char* key, const char* defaultValue) {
    return isOn(read(key, defaultValue));
  };

  // Only a stored 1 checks the box; any other number leaves it unchecked.
  controls().CheckTracking->setValue(lenientNumber(read("Tracking", "0")) == 1 ? 1 : 0);

  // Any value other than the two names, missing included, selects Balanced through its handler.
  const QString quality = read("Mp3Quality", "Balanced");
  if (quality == QLatin1String("OptimizeSize"))
    controls().menuOptimizeSize->click();
  else if (quality == QLatin1String("OptimizeQuality"))
    controls().menuOptimizeQuality->click();
  else
    controls().menuBalanced->click();

  selectEntry(*controls().ComboFonts, read("FontName"));
  selectEntry(*controls().ComboFontSize, read("FontSize"));
  // Each of these clicks runs its handler only when the stored value is on; an off value leaves
  // the item as it is.
  if (on("IAReply", "False")) controls().CheckIA->setValue(1);
  if (on("VerboseMode", "False")) controls().menuVerbose->click();
  if (on("SpeakVolumeNumberAndVolumeTitle", "False")) controls().menuSpeakVolumeNumberAndVolumeTitle->click();
  if (on("SpeakVolumeTitleAndVolumeNumber", "True")) controls().menuSpeakVolumeTitleAndVolumeNumber->click();
  if (on("SaveSettings", "True")) controls().menuSaveSettings->click();
  if (on("WordWrap", "False")) controls().menuWordWrap->click();
  if (on("RunWithIdlePriority", "False")) controls().menuRunWithIdlePriority->click();

  // Compared as a string, so only exactly "1" shows the character.
  const bool character = read("CharacterEnabled", "1") == QLatin1String("1");
  companions_.character().CheckShowCharacter->setValue(character ? 1 : 0);
  if (character) {
    companions_.character().face().show();
  } else {
    companions_.character().face().hide();
  }

  listening_.SetASROptions(clamped(lenientNumber(read("ASREngine", "0")), INT16_MIN, INT16_MAX),
                           clamped(lenientNumber(read("ASRAudioInput", "0")), INT16_MIN, INT16_MAX));

  // The quoted-text voice wins over tracking.
  if (on("VoiceForQuoted", "True")) {
    voices_.SetVoiceParametersForQuotedText(
        1, clamped(lenientNumber(read("VoiceForQuotedIndex", "0")), INT16_MIN, INT16_MAX),
        clamped(lenientNumber(read("VoiceForQuotedSpeed", "0")), -10, 10),
        clamped(lenientNumber(read("VoiceForQuotedPitch", "0")), -10, 10));
  }

  controls().menuAddInitialAndFinalSilence->setChecked(on("AddInitialAndFinalSilence", "False"));
  // When the hard auto format is on, the plain AutoFormat key is not read and that item keeps its
  // check.
  if (on("AutoFormatHard", "False")) {
    controls().menuAutoFormatHard->setChecked(true);
  } else {
    controls().menuAutoFormatHard->setChecked(false);
    controls().menuAutoFormat->setChecked(on("AutoFormat", "False"));
  }
  controls().menuAutoApplyConversionsTable->setChecked(on("AutoApplyConversionsTable", "False"));
  controls().menuOnVoiceSelectSpeakCountryToo->setChecked(on("OnVoiceSelectSpeakCountryToo", "True"));
  // Only ever set here, never cleared; ApplyAudioSettings later reads this check to decide whether
  // stored formats apply.
  if (on("AutoSelectAudioFormat", "True")) controls().menuAutoSelectAudioFormat->setChecked(true);
  if (on("AlwaysSaveAudioWithMaxVolume", "True")) controls().menuAlwaysSaveAudioWithMaxVolume->click();
  if (on("TAGValidityOnlyForCurrentLine", "True")) controls().menuTAGValidityOnlyForCurrentLine->click();
  controls().menuKeyboardEditMode->setChecked(on("KeyboardEditMode", ""));

  // A split choice beyond the menu checks nothing and keeps the split size, as
  // the handler does.
  const int32_t split = lenientNumber(read("SplitMp3Size", "0"));
  if (split >= 0 && split < static_cast<int32_t>(controls().menuSplitSize.size()))
    renderMenus_.menuSplitSize_Click(static_cast<int>(split));

  controls().menuAutoLoad->setChecked(on("AutoLoadLastSaved", ""));
  lastSavedFilename_ = read("LastSavedFilename");
  lastCursorPosition_ = lenientNumber(read("LastCursorPosition"));

  controls().CheckSpeechLineOnPressEnter->setValue(
      lenientNumber(read("SpeechLineOnEnterPressed", "0")) == 1 ? 1 : 0);
  controls().menuConfigureVoicesIndependently->setChecked(on("ConfigureVoicesIndependently", "0"));

  // Only the two file types exist; anything else stored falls back to MP3, the
  // first-run choice.
  Speech->setOutputFileType(lenientNumber(read("ExtensionFilterIndex", "2")) == 1 ? AudioFileType::Wav
                                                                                  : AudioFileType::Mp3);

  // Stored by this program as whole numbers; a value it never writes takes the
  // default.
  voices_.SetVolume(static_cast<uint8_t>(
      std::min(SettingsValue::strictNumber(read("Volume", "50"), 0, 255).value_or(50), 100)));
  // A value outside the int16 range or not a whole number gives 0, and the rest is clamped: "15"
  // gives 10.
  voices_.SetSpeed(
      clamped(SettingsValue::strictNumber(read("Speed", "0"), INT16_MIN, INT16_MAX).value_or(0), -10, 10));
  voices_.SetPitch(
      clamped(SettingsValue::strictNumber(read("Pitch", "0"), INT16_MIN, INT16_MAX).value_or(0), -10, 10));

  voices_.rememberVoices(clamped(lenientNumber(read("VoceSAPI4Selezionata", "0")), INT16_MIN, INT16_MAX),
                         clamped(lenientNumber(read("VoceSAPI5Selezionata", "0")), INT16_MIN, INT16_MAX));
  // The remembered voice is selected only when it indexes an existing entry of the voice box.
  const int16_t remembered = voices_.rememberedVoice();
  bool voiceSelected = false;
  if (remembered >= 0 && remembered < controls().ComboVoci->listCount()) {
    controls().ComboVoci->setListIndex(remembered);
    voiceSelected = true;
  }

  if (controls().menuConfigureVoicesIndependently->checked()) {
    // Each voice reads keys named after its vendor and name joined, such as "Volume_" followed by
    // both; missing keys give 50, 0 and 0, and stored values are clamped, so a volume of 120
    // becomes 100.
    voices_.updateEachVoice([&settings](VoiceInfo& voice) {
      const QString who = voice.Vendor + voice.Name;
      voice.Volume = std::clamp(lenientNumber(settings.read("Volume_" + who, QStringLiteral("50"))), 0, 100);
      voice.Speed = std::clamp(lenientNumber(settings.read("Speed_" + who, QStringLiteral("0"))), -10, 10);
      voice.Pitch = std::clamp(lenientNumber(settings.read("Pitch_" + who, QStringLiteral("0"))), -10, 10);
    });
  }

  const int personality = itemWithFile(controlArray(QStringLiteral("menuAIItem")), read("FileAIPersonality"));
  // A stored file that matches no item, or a click that leaves no file chosen, falls back to item
  // 0; the conversion table below works the same way.
  if (personality >= 0) companions_.menuAIItem_Click(personality);
  if (companions_.personalityFile().isEmpty()) companions_.menuAIItem_Click(0);
  const int table =
      itemWithFile(controlArray(QStringLiteral("menuConversionsTableItem")), read("FileCorrectionTable"));
  if (table >= 0) textCleanup_.menuConversionsTableItem_Click(table);
  if (textCleanup_.conversionTableFile().isEmpty()) textCleanup_.menuConversionsTableItem_Click(0);
  return voiceSelected;
}

// The voice box is left alone here, so the caller selects its first entry.
void Form1::ApplyFirstRunSettings() {
  menuMultiLanguageFiles_Click(0);
  controls().menuAlwaysSaveAudioWithMaxVolume->click();
  controls().menuSpeakVolumeTitleAndVolumeNumber->click();
  controls().menuTAGValidityOnlyForCurrentLine->click();
  Speech->setOutputFileType(AudioFileType::Mp3);
  voices_.SetVolume(50);
  voices_.SetSpeed(0);
  voices_.SetPitch(0);
  companions_.character().CheckShowCharacter->setValue(1);
  controls().menuSaveSettings->setChecked(true);
  controls().menuAutoSelectAudioFormat->setChecked(true);
  companions_.menuAIItem_Click(0);
  textCleanup_.menuConversionsTableItem_Click(0);
}

void Form1::ApplyAudioSettings(const SettingsFile& settings) {
  // Stored formats apply only when the format is not chosen automatically. A missing key reads as
  // -1 and changes nothing. The active engine's index selects the format box entry when it is
  // within the list; the other engine's index is only remembered, clamped to 0 or more.
  if (!controls().menuAutoSelectAudioFormat->checked()) {
    const bool sapi4 = voices_.usesSapi4();
    const int32_t formatSapi4 =
        lenientNumber(settings.read(QStringLiteral("AudioFormatSAPI4"), QStringLiteral("-1")));
    const int32_t formatSapi5 =
        lenientNumber(settings.read(QStringLiteral("AudioFormat"), QStringLiteral("-1")));
    const auto use = [this](int32_t index, bool olderEngine, bool activeEngine) {
      if (index < 0) return;
      if (!activeEngine)
        voices_.rememberFormatEntry(olderEngine, clamped(index, 0, INT16_MAX));
      else if (index < controls().ComboAudioFormat->listCount())
        controls().ComboAudioFormat->setListIndex(index);
    };
    use(formatSapi4, true, sapi4);
    use(formatSapi5, false, !sapi4);
  }
  // The output device is chosen by its stored name, whether or not formats were applied.
  selectEntry(*controls().ComboAudioOutput, settings.read(QStringLiteral("DeviceAudioOutput")));
}

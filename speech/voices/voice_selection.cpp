// Choosing the voice: the voice table and its quick-select menus, the voice box, the script's choice
// by name, ImpostaVoce with what follows a voice (its language and flag, its own volume, speed and
// pitch, and what the window's companions make of it), and the introduction spoken from the flag.
#include <audio/audio_format.h>
#include <forms/controls.h>
#include <forms/dialogs.h>

#include <cmath>

#include "controller/speech_controller.h"
#include "support/multi_lang.h"
#include "voices/quick_select.h"
#include "voices/voice_engines.h"
#include "voices/voice_language.h"
#include "voices/voice_table.h"

namespace {

// a - b, or nothing when it does not fit in 32 bits (the statement is then skipped).
std::optional<int32_t> difference(std::optional<int32_t> a, std::optional<int32_t> b) {
  int32_t result = 0;
  if (!a || !b || __builtin_sub_overflow(*a, *b, &result)) return std::nullopt;
  return result;
}

std::optional<int32_t> sum(std::optional<int32_t> a, int32_t b) {
  int32_t result = 0;
  if (!a || __builtin_add_overflow(*a, b, &result)) return std::nullopt;
  return result;
}

}  // namespace

bool VoiceEngines::menuChecked(VoiceMenu which) {
  const forms::MenuItem* item = view_.voiceMenu(which);
  return item && item->checked();
}

VoiceInfo* VoiceEngines::selectedVoiceRecord() {
  if (vars_.SelectedVoice < 0 || vars_.SelectedVoice >= vars_.VoiceCount) return nullptr;
  return &vars_.Voices[size_t(vars_.SelectedVoice)];
}

void VoiceEngines::EnumerateVoices() {
  vars_.Voices = {};
  vars_.AppliedVoice = -1;
  vars_.VoiceCount = 0;
  if (olderEngineInUse())
    vars_.Voices = voices::readSapi4Voices(vars_.DSS.get());
  else if (vars_.Voice)
    vars_.Voices = voices::readSapi5Voices(vars_.Voice->GetVoices());
  vars_.VoiceCount = int16_t(vars_.Voices.size());
  vars_.QuotedVoiceChecked = -1;
  fillQuickSelectMenus();
}

void VoiceEngines::fillQuickSelectMenus() {
  voices::QuickSelectMenus model;
  model.rebuild(vars_.Voices);
  forms::Form& window = view_.voiceWindow();
  for (int menu = 0; menu < voices::kLanguageMenuCount; ++menu) {
    const QString arrayName = voices::kLanguageMenus[size_t(menu)].arrayName;
    // Back to the blank item 0 alone, removing the others from the highest index down.
    std::vector<forms::Control*> array = window.controlArray(arrayName);
    for (size_t i = array.size(); i-- > 1;) window.remove(*array[i]);
    const auto& items = model.items(menu);
    for (size_t i = 0; i < items.size(); ++i) {
      auto* item = i == 0 ? static_cast<forms::MenuItem*>(array[0])
                          : &window.add<forms::MenuItem>(arrayName, int(i), languageMenus_[size_t(menu)]);
      item->setCaption(items[i].caption);
      item->setTag(items[i].tag);
      item->onClick = [this, menu, i] { QuickVoiceItem_Click(menu, int(i)); };
    }
    languageMenus_[size_t(menu)]->setVisible(model.visible(menu));
  }
}

void VoiceEngines::QuickVoiceItem_Click(int menu, int index) {
  auto* item =
      view_.voiceWindow().find<forms::MenuItem>(voices::kLanguageMenus[size_t(menu)].arrayName, index);
  if (!item) return;
  {
    EventLock lock(view_.controlEvents());
    view_.voiceBox().setListIndex(int16_t(std::nearbyint(item->tag().toDouble())));
  }
  ImpostaVoce(vars_.SelectedVoice);
  view_.insertVoiceTagLine();
}

void VoiceEngines::ComboVoci_Click() {
  vars_.SelectedVoice = int16_t(view_.voiceBox().listIndex());
  if (view_.controlEvents().locked()) return;
  if (view_.speech().state() == State::Speaking || view_.speech().state() == State::Listening)
    stopSpeechNow();
  view_.showChosenVoice(view_.voiceBox().list(vars_.SelectedVoice));
  ImpostaVoce(vars_.SelectedVoice);
  if (view_.speech().state() != State::Idle) return;
  const VoiceInfo* voice = selectedVoiceInfo();
  if (!voice) return;
  QString introduction = voice->Name;
  if (menuChecked(VoiceMenu::SpeakCountryToo)) introduction += "; " + vars_.VoiceCountryName;
  view_.speech().speak(introduction + ".");
  view_.tickNow();
}

void VoiceEngines::applySelectedVoice() {
  ImpostaVoce(vars_.SelectedVoice);
}

bool VoiceEngines::selectVoiceByName(const QString& name) {
  const auto count = std::min<size_t>(size_t(std::max<int16_t>(vars_.VoiceCount, 0)), vars_.Voices.size());
  for (size_t i = 0; i < count; ++i) {
    if (name.compare(vars_.Voices[i].Name, Qt::CaseInsensitive) != 0 &&
        name.compare(voices::voiceBoxEntryText(vars_.Voices[i], olderEngineInUse()), Qt::CaseInsensitive) !=
            0)
      continue;
    // With the lock raised the voice box only records the choice in SelectedVoice.
    {
      EventLock lock(view_.controlEvents());
      view_.voiceBox().setListIndex(static_cast<int>(i));
    }
    ImpostaVoce(vars_.SelectedVoice);
    return true;
  }
  return false;
}

void VoiceEngines::stopSpeechNow() {
  view_.speech().stop();
}

bool VoiceEngines::IsVoiceUsable(int16_t index) {
  // A number outside the table (a stale voice box, a remembered number) is never applied.
  if (index < 0 || index >= vars_.VoiceCount) return false;
  if (olderEngineInUse()) {
    // The control answers only once an engine is loaded; one that was never switched on is
    // switched on first rather than taken for broken.
    if (!vars_.DSS) return false;
    return vars_.DSS->speed().has_value() || (vars_.DSS->setInitialized(1) && vars_.DSS->speed().has_value());
  }
  return vars_.Voice && size_t(index) < vars_.Voice->GetVoices().size();
}

void VoiceEngines::ImpostaVoce(int16_t In_NumVoce) {
  if (!IsVoiceUsable(In_NumVoce)) {
    forms::msgBox(MultiLang::TranslateText("The voice you have selected isn't working.\r\n"
                                           "This can be a general SAPI trouble.\r\n"
                                           "Try to check the SAPI functionality on control panel."),
                  forms::kMbOkOnly | forms::kMbIconExclamation, MultiLang::TranslateText("Orabel"));
    return;
  }
  if (vars_.AppliedVoice == In_NumVoce) return;
  view_.voiceBox().setToolTip(view_.voiceBox().text());
  if (olderEngineInUse()) {
    applySapi4Voice(In_NumVoce);
    vars_.SelectedVoiceSapi4 = In_NumVoce;
    if (menuChecked(VoiceMenu::AutoSelectFormat) &&
        (view_.speech().state() == State::Idle || view_.speech().state() == State::Speaking)) {
      SetOutputFormatType(audio::kFormat11kHz16BitMono);
      SelectOutputFormatEntry();
    }
  } else {
    applySapi5Voice(In_NumVoce);
  }
  vars_.AppliedVoice = In_NumVoce;
  ShowVoiceLanguage();
  VoiceInfo& voice = vars_.Voices[size_t(In_NumVoce)];
  if (menuChecked(VoiceMenu::ConfigureIndependently)) {
    SetVolume(voice.Volume);
    SetSpeed(voice.Speed);
    SetPitch(voice.Pitch);
    view_.voiceWindow().repaint();
  }
  view_.voiceApplied(voice);
}

void VoiceEngines::applySapi4Voice(int16_t index) {
  if (vars_.DSSFactory) {
    vars_.DSS = vars_.DSSFactory();
    if (vars_.DSS) view_.listenToOlderEngine(*vars_.DSS);
  }
  if (!vars_.DSS) return;
  vars_.DSS->setInitialized(1);
  // From here a failing call is skipped and what it would have set keeps its value.
  vars_.DSS->selectEngine(index + 1);
  vars_.DSS->setInitialized(1);
  if (auto v = vars_.DSS->volumeMin()) vars_.Sapi4VolumeMin = *v;
  if (auto v = vars_.DSS->volumeMax()) vars_.Sapi4VolumeMax = *v;
  // The ranges are symmetric around the engine's own value, as wide as the nearer limit allows;
  // the two differences carry over from speed to pitch when a read fails.
  int32_t up = 0, down = 0;
  auto symmetric = [&](std::optional<int32_t> current, std::optional<int32_t> max, std::optional<int32_t> min,
                       int32_t& low, int32_t& high) {
    if (auto d = difference(max, current)) up = *d;
    if (auto d = difference(current, min)) down = *d;
    const int32_t w = std::min(up, down);
    if (auto v = sum(current, -w)) low = *v;
    if (auto v = sum(current, w)) high = *v;
  };
  symmetric(vars_.DSS->speed(), vars_.DSS->maxSpeed(), vars_.DSS->minSpeed(), vars_.Sapi4SpeedMin,
            vars_.Sapi4SpeedMax);
  symmetric(vars_.DSS->pitch(), vars_.DSS->maxPitch(), vars_.DSS->minPitch(), vars_.Sapi4PitchMin,
            vars_.Sapi4PitchMax);
  SetVolume(VolumeFromKnob());
  SetSpeed(SpeedFromKnob());
  SetPitch(PitchFromKnob());
}

void VoiceEngines::applySapi5Voice(int16_t index) {
  const auto tokens = vars_.Voice->GetVoices();
  const sapi::SpObjectToken& token = tokens[size_t(index)];
  if (vars_.Voice->Voice().Id() != token.Id()) {
    vars_.Voice->setVoice(token);
    if (menuChecked(VoiceMenu::AutoSelectFormat) &&
        (view_.speech().state() == State::Idle || view_.speech().state() == State::Speaking)) {
      // A scratch voice given the token takes the voice's preferred format.
      sapi::SpVoice scratch;
      scratch.setVoice(scratch.GetVoices()[size_t(index)]);
      const long preferred = scratch.AudioOutputStream() ? scratch.AudioOutputStream()->Format.Type : -1;
      if (preferred >= 0) SetOutputFormatType(int16_t(preferred));
    }
    SelectOutputFormatEntry();
  }
  vars_.SelectedVoiceSapi5 = index;
}

void VoiceEngines::ShowVoiceLanguage() {
  const VoiceInfo* voice = selectedVoiceInfo();
  if (!voice) return;
  const voices::VoiceLanguage language = voices::voiceLanguageOf(*voice);
  vars_.VoiceCountryName = language.countryName;
  vars_.VoiceIntroSentence = language.introSentence;
  view_.voiceFlag().setPicture(view_.flagPicture(language.flag).picture());
  view_.voiceWindow().repaint();
}

void VoiceEngines::ImageBandiera_DblClick() {
  if (view_.speech().state() != State::Idle) return;
  view_.speech().speak(vars_.VoiceIntroSentence);
  view_.kick();
}

void VoiceEngines::menuOnVoiceSelectSpeakCountryToo_Click() {
  forms::MenuItem& item = *view_.voiceMenu(VoiceMenu::SpeakCountryToo);
  item.setChecked(!item.checked());
}

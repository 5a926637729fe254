// Choosing the voice: the voice table and its quick-select menus, the voice box, ImpostaVoce with
// what follows a voice (its language and flag, its own volume, speed and pitch, the chat bot's
// check box and the character's pictures), and the introduction spoken from the flag.
#include <audio/audio_format.h>
#include <forms/dialogs.h>

#include "multi_lang.h"
#include "shell/form1.h"
#include "voices/quick_select.h"
#include "voices/voice_language.h"
#include "voices/voice_table.h"

namespace {

bool isChecked(const forms::MenuItem* item) {
  return item && item->checked();
}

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

VoiceInfo* Form1::selectedVoiceRecord() {
  if (SelectedVoice < 0 || SelectedVoice >= VoiceCount) return nullptr;
  return &Voices[size_t(SelectedVoice)];
}

void Form1::EnumerateVoices() {
  Voices = {};
  AppliedVoice = -1;
  VoiceCount = 0;
  if (SpeechEngine == kEngineSapi4)
    Voices = voices::readSapi4Voices(DSS.get());
  else if (Voice)
    Voices = voices::readSapi5Voices(Voice->GetVoices());
  VoiceCount = int16_t(Voices.size());
  fillQuickSelectMenus();
}

void Form1::fillQuickSelectMenus() {
  voices::QuickSelectMenus model;
  model.rebuild(Voices);
  for (int menu = 0; menu < voices::kLanguageMenuCount; ++menu) {
    const QString arrayName = voices::kLanguageMenus[size_t(menu)].arrayName;
    // Back to the blank item 0 alone, removing the others from the highest index down.
    std::vector<forms::Control*> array = controlArray(arrayName);
    for (size_t i = array.size(); i-- > 1;) remove(*array[i]);
    const auto& items = model.items(menu);
    for (size_t i = 0; i < items.size(); ++i) {
      auto* item = i == 0 ? static_cast<forms::MenuItem*>(array[0])
                          : &add<forms::MenuItem>(arrayName, int(i), LanguageMenus[size_t(menu)]);
      item->setCaption(items[i].caption);
      item->setTag(items[i].tag);
      item->onClick = [this, menu, i] { QuickVoiceItem_Click(menu, int(i)); };
    }
    LanguageMenus[size_t(menu)]->setVisible(model.visible(menu));
  }
}

void Form1::QuickVoiceItem_Click(int menu, int index) {
  auto* item = find<forms::MenuItem>(voices::kLanguageMenus[size_t(menu)].arrayName, index);
  if (!item) return;
  {
    EventLock lock(controlEvents_);
    ComboVoci->setListIndex(int16_t(std::nearbyint(item->tag().toDouble())));
  }
  ImpostaVoce(SelectedVoice);
  InsertVoiceTagLine();
}

void Form1::ComboVoci_Click() {
  SelectedVoice = int16_t(ComboVoci->listIndex());
  if (controlEvents_.locked()) return;
  if (Speech->state() == State::Speaking || Speech->state() == State::Listening) stopSpeechNow();
  StatusBar[2]->setCaption(ComboVoci->list(SelectedVoice));
  StatusBar[2]->widget()->repaint();
  ImpostaVoce(SelectedVoice);
  if (Speech->state() != State::Idle) return;
  const VoiceInfo* voice = selectedVoiceInfo();
  if (!voice) return;
  QString introduction = voice->Name;
  if (isChecked(menuOnVoiceSelectSpeakCountryToo)) introduction += "; " + VoiceCountryName;
  Speech->speak(introduction + ".");
  TimerSpeech_Timer();
}

void Form1::stopSpeechNow() {
  Speech->stop();
}

bool Form1::IsVoiceUsable(int16_t index) {
  // A number outside the table (a stale voice box, a remembered number) is never applied.
  if (index < 0 || index >= VoiceCount) return false;
  if (SpeechEngine == kEngineSapi4) {
    // The control answers only once an engine is loaded; one that was never switched on is
    // switched on first rather than taken for broken.
    if (!DSS) return false;
    return DSS->speed().has_value() || (DSS->setInitialized(1) && DSS->speed().has_value());
  }
  return Voice && size_t(index) < Voice->GetVoices().size();
}

void Form1::ImpostaVoce(int16_t In_NumVoce) {
  if (!IsVoiceUsable(In_NumVoce)) {
    forms::msgBox(MultiLang::TranslateText("The voice you have selected isn't working.\r\n"
                                           "This can be a general SAPI trouble.\r\n"
                                           "Try to check the SAPI functionality on control panel."),
                  forms::kMbOkOnly | forms::kMbIconExclamation, MultiLang::TranslateText("Orabel"));
    return;
  }
  if (AppliedVoice == In_NumVoce) return;
  ComboVoci->setToolTip(ComboVoci->text());
  if (SpeechEngine == kEngineSapi4) {
    applySapi4Voice(In_NumVoce);
    SelectedVoiceSapi4 = In_NumVoce;
    if (isChecked(menuAutoSelectAudioFormat) &&
        (Speech->state() == State::Idle || Speech->state() == State::Speaking)) {
      SetOutputFormatType(audio::kFormat11kHz16BitMono);
      SelectOutputFormatEntry();
    }
  } else {
    applySapi5Voice(In_NumVoce);
  }
  AppliedVoice = In_NumVoce;
  ShowVoiceLanguage();
  VoiceInfo& voice = Voices[size_t(In_NumVoce)];
  if (isChecked(menuConfigureVoicesIndependently)) {
    SetVolume(voice.Volume);
    SetSpeed(voice.Speed);
    SetPitch(voice.Pitch);
    repaint();
  }
  matchChatBotToVoice(voice);
  if (!character_.face().shown()) return;
  pickCharacterPictures(voice);
}

void Form1::applySapi4Voice(int16_t index) {
  if (DSSFactory) {
    DSS = DSSFactory();
    if (DSS) connectDSSEvents();
  }
  if (!DSS) return;
  DSS->setInitialized(1);
  // From here a failing call is skipped and what it would have set keeps its value.
  DSS->selectEngine(index + 1);
  DSS->setInitialized(1);
  if (auto v = DSS->volumeMin()) Sapi4VolumeMin = *v;
  if (auto v = DSS->volumeMax()) Sapi4VolumeMax = *v;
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
  symmetric(DSS->speed(), DSS->maxSpeed(), DSS->minSpeed(), Sapi4SpeedMin, Sapi4SpeedMax);
  symmetric(DSS->pitch(), DSS->maxPitch(), DSS->minPitch(), Sapi4PitchMin, Sapi4PitchMax);
  SetVolume(VolumeFromKnob());
  SetSpeed(SpeedFromKnob());
  SetPitch(PitchFromKnob());
}

void Form1::applySapi5Voice(int16_t index) {
  const auto tokens = Voice->GetVoices();
  const sapi::SpObjectToken& token = tokens[size_t(index)];
  if (Voice->Voice().Id() != token.Id()) {
    Voice->setVoice(token);
    if (isChecked(menuAutoSelectAudioFormat) &&
        (Speech->state() == State::Idle || Speech->state() == State::Speaking)) {
      // A scratch voice given the token takes the voice's preferred format.
      sapi::SpVoice scratch;
      scratch.setVoice(scratch.GetVoices()[size_t(index)]);
      const long preferred = scratch.AudioOutputStream() ? scratch.AudioOutputStream()->Format.Type : -1;
      if (preferred >= 0) SetOutputFormatType(int16_t(preferred));
    }
    SelectOutputFormatEntry();
  }
  SelectedVoiceSapi5 = index;
}

void Form1::matchChatBotToVoice(const VoiceInfo& voice) {
  const QString gender = isFemale(voice) ? QStringLiteral("FEMALE") : QStringLiteral("MALE");
  const QString& languages = Parlo1.LinguaCode();
  CheckIA->setEnabled(Parlo1.IsReady() && Parlo1.Gender() == gender && !languages.isEmpty() &&
                      languages.contains(voice.Language));
}

void Form1::pickCharacterPictures(VoiceInfo& voice) {
  const bool female = isFemale(voice);
  if (voice.PictureIndex == -1) {
    voice.PictureIndex = character_.face().nextPictureSet(female);
  } else {
    character_.face().usePictureSet(female, uint8_t(voice.PictureIndex));
  }
  character_.PaintCharacterFace(female, TalkingCharacter::Picture::Idle);
}

void Form1::ShowVoiceLanguage() {
  const VoiceInfo* voice = selectedVoiceInfo();
  if (!voice) return;
  const voices::VoiceLanguage language = voices::voiceLanguageOf(*voice);
  VoiceCountryName = language.countryName;
  VoiceIntroSentence = language.introSentence;
  ImageBandiera->setPicture(ImageBanner[size_t(language.flag)]->picture());
  repaint();
}

void Form1::ImageBandiera_DblClick() {
  if (Speech->state() != State::Idle) return;
  Speech->speak(VoiceIntroSentence);
  run_.kick();
}

void Form1::menuOnVoiceSelectSpeakCountryToo_Click() {
  menuOnVoiceSelectSpeakCountryToo->setChecked(!menuOnVoiceSelectSpeakCountryToo->checked());
}

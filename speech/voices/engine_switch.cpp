// Switching between the main voice's engine and the older engine control: the two option menus,
// what each engine offers, the audio format each engine keeps, and the voice box refilled for the
// new engine.
#include <forms/controls.h>
#include <forms/dialogs.h>

#include "controller/speech_controller.h"
#include "support/multi_lang.h"
#include "voices/voice_engines.h"
#include "voices/voice_table.h"

namespace {

// The format entry of "11 kHz 16 Bit Mono", the older engine's format until one is chosen.
constexpr int16_t kSapi4DefaultFormatEntry = 6;

}  // namespace

void VoiceEngines::menuSAPI4_Click() {
  forms::MenuItem& sapi4 = *view_.voiceMenu(VoiceMenu::OlderEngine);
  forms::MenuItem& sapi5 = *view_.voiceMenu(VoiceMenu::MainEngine);
  if (sapi4.checked()) return;
  if (view_.speech().state() != State::Idle) stopSpeechNow();
  vars_.SpeechEngine = kEngineSapi4;
  view_.engineChosen(true);
  view_.audioOutputBox().setEnabled(false);
  view_.trackingBox().setEnabled(false);
  view_.voiceMenu(VoiceMenu::QuotedTextVoice)->setEnabled(false);
  if (sapi5.checked()) {
    if (vars_.AudioFormatIndexSapi4 == -1) vars_.AudioFormatIndexSapi4 = kSapi4DefaultFormatEntry;
    view_.audioFormatBox().setListIndex(vars_.AudioFormatIndexSapi4);
  }
  sapi4.setChecked(true);
  sapi5.setChecked(false);
  vars_.AppliedVoice = -1;
  if (!view_.controlEvents().locked()) ReloadVoiceList();
}

void VoiceEngines::menuSAPI5_Click() {
  forms::MenuItem& sapi4 = *view_.voiceMenu(VoiceMenu::OlderEngine);
  forms::MenuItem& sapi5 = *view_.voiceMenu(VoiceMenu::MainEngine);
  if (sapi5.checked()) return;
  if (view_.speech().state() != State::Idle) stopSpeechNow();
  vars_.SpeechEngine = kEngineSapi5;
  view_.engineChosen(false);
  view_.audioOutputBox().setEnabled(true);
  forms::MenuItem& quoted = *view_.voiceMenu(VoiceMenu::QuotedTextVoice);
  if (quoted.checked()) {
    view_.trackingBox().setValue(0);
    view_.trackingBox().setEnabled(false);
  } else {
    view_.trackingBox().setEnabled(true);
  }
  quoted.setEnabled(true);
  if (sapi4.checked()) {
    if (vars_.AudioFormatIndexSapi5 == -1)
      SelectOutputFormatEntry();
    else
      view_.audioFormatBox().setListIndex(vars_.AudioFormatIndexSapi5);
  }
  sapi5.setChecked(true);
  sapi4.setChecked(false);
  vars_.AppliedVoice = -1;
  if (!view_.controlEvents().locked()) ReloadVoiceList();
}

void VoiceEngines::fillVoiceBox() {
  EventLock lock(view_.controlEvents());
  forms::ComboBox& box = view_.voiceBox();
  box.clear();
  for (const VoiceInfo& voice : vars_.Voices)
    box.addItem(voices::voiceBoxEntryText(voice, olderEngineInUse()));
}

void VoiceEngines::ReloadVoiceList() {
  EnumerateVoices();
  fillVoiceBox();
  // An engine without voices leaves nothing to choose: the old engine's entries would point past
  // the empty table.
  view_.enableVoiceControls(vars_.VoiceCount > 0);
  if (vars_.VoiceCount == 0) {
    forms::msgBox(MultiLang::TranslateText("No voices actually installed"),
                  forms::kMbOkOnly | forms::kMbIconExclamation, MultiLang::TranslateText("Orabel"));
    return;
  }
  const int16_t remembered = rememberedVoice();
  forms::ComboBox& box = view_.voiceBox();
  box.setListIndex(remembered >= 0 && remembered < box.listCount() ? remembered : 0);
  SetVolume(VolumeFromKnob());
  SetSpeed(SpeedFromKnob());
  SetPitch(PitchFromKnob());
}

// Switching between the main voice's engine and the older engine control: the two option menus,
// what each engine offers on the window, the audio format each engine keeps, and the voice box
// refilled for the new engine.
#include <forms/dialogs.h>

#include "multi_lang.h"
#include "shell/form1.h"
#include "voices/voice_table.h"

namespace {

// Entries of the editor's pop-up menu that only the main voice's engine can carry out.
const char* const kSapi5OnlyMenus[] = {"menuPlaySoundFile",
                                       "menuRecognitionSample",
                                       "menuRecognitionWithTimeoutSample",
                                       "menuTAGValidityOnlyForCurrentLine",
                                       "menuInsertSpecialTAG",
                                       "menuCallRoutineSample"};

// The format entry of "11 kHz 16 Bit Mono", the older engine's format until one is chosen.
constexpr int16_t kSapi4DefaultFormatEntry = 6;

void enable(forms::Control* control, bool on) {
  if (control) control->setEnabled(on);
}

}  // namespace

void Form1::menuSAPI4_Click() {
  if (menuSAPI4->checked()) return;
  if (Speech->state() != State::Idle) stopSpeechNow();
  SpeechEngine = kEngineSapi4;
  if (!menuSplitSize.empty() && menuSplitSize[0]->onClick) menuSplitSize[0]->onClick();
  enable(menuAddInitialAndFinalSilence, false);
  ComboAudioOutput->setEnabled(false);
  CheckTracking->setEnabled(false);
  menuCustomizeVoiceInQuotedText->setEnabled(false);
  for (const char* name : kSapi5OnlyMenus)
    if (auto* item = find<forms::MenuItem>(name)) item->setVisible(false);
  if (menuSAPI5->checked()) {
    if (AudioFormatIndexSapi4 == -1) AudioFormatIndexSapi4 = kSapi4DefaultFormatEntry;
    ComboAudioFormat->setListIndex(AudioFormatIndexSapi4);
  }
  menuSAPI4->setChecked(true);
  menuSAPI5->setChecked(false);
  AppliedVoice = -1;
  if (!controlEvents_.locked()) ReloadVoiceList();
}

void Form1::menuSAPI5_Click() {
  if (menuSAPI5->checked()) return;
  if (Speech->state() != State::Idle) stopSpeechNow();
  SpeechEngine = kEngineSapi5;
  enable(menuAddInitialAndFinalSilence, true);
  ComboAudioOutput->setEnabled(true);
  if (menuCustomizeVoiceInQuotedText->checked()) {
    CheckTracking->setValue(0);
    CheckTracking->setEnabled(false);
  } else {
    CheckTracking->setEnabled(true);
  }
  menuCustomizeVoiceInQuotedText->setEnabled(true);
  for (const char* name : kSapi5OnlyMenus)
    if (auto* item = find<forms::MenuItem>(name)) item->setVisible(true);
  if (menuSAPI4->checked()) {
    if (AudioFormatIndexSapi5 == -1)
      SelectOutputFormatEntry();
    else
      ComboAudioFormat->setListIndex(AudioFormatIndexSapi5);
  }
  menuSAPI5->setChecked(true);
  menuSAPI4->setChecked(false);
  AppliedVoice = -1;
  if (!controlEvents_.locked()) ReloadVoiceList();
}

void Form1::ReloadVoiceList() {
  EnumerateVoices();
  {
    EventLock lock(controlEvents_);
    ComboVoci->clear();
    for (const VoiceInfo& voice : Voices)
      ComboVoci->addItem(voices::voiceBoxEntryText(voice, SpeechEngine == kEngineSapi4));
  }
  // An engine without voices leaves nothing to choose: the old engine's entries would point past
  // the empty table.
  enableVoiceControls(VoiceCount > 0);
  if (VoiceCount == 0) {
    forms::msgBox(MultiLang::TranslateText("No voices actually installed"),
                  forms::kMbOkOnly | forms::kMbIconExclamation, MultiLang::TranslateText("Orabel"));
    return;
  }
  const int16_t remembered = SpeechEngine == kEngineSapi4 ? SelectedVoiceSapi4 : SelectedVoiceSapi5;
  ComboVoci->setListIndex(remembered >= 0 && remembered < ComboVoci->listCount() ? remembered : 0);
  SetVolume(VolumeFromKnob());
  SetSpeed(SpeedFromKnob());
  SetPitch(PitchFromKnob());
}

void Form1::enableVoiceControls(bool on) {
  for (forms::Control* control :
       std::initializer_list<forms::Control*>{FrameSubVoiceSelect, VolumeKnob->frame, SpeedKnob->frame,
                                              PitchKnob->frame, FrameSpeech, FrameCommandEx})
    control->setEnabled(on);
}

// The volume, speed and pitch sliders: applying a value to the engine in use, the knob's keys and
// double click, storing each change in the selected voice's record, the verbose mode that speaks
// a change, and the option that keeps the values per voice.
#include <forms/controls.h>
#include <forms/keys.h>

#include "controller/speech_controller.h"
#include "voices/knob.h"
#include "voices/knob_scale.h"
#include "voices/voice_engines.h"

namespace {

// Volume moves in steps of 5 over 0..100, and a double click puts it back to 50. Speed and pitch
// move one step over -10..10 and reset to 0; the ranges themselves are given in the KeyDown
// handlers.
constexpr int kVolumeStep = 5, kVolumeReset = 50;
constexpr int kTenStep = 1, kTenStepReset = 0;

}  // namespace

// The value is read from the knob's position against the track top, not from CurrentVolume. This
// lets applySapi4Voice carry the shown settings over to a newly loaded engine.
uint8_t VoiceEngines::VolumeFromKnob() const {
  return voices::volumeFromKnob(view_.slider(VoiceSlider::Volume).top(), voices::Knob::trackTop());
}

int16_t VoiceEngines::SpeedFromKnob() const {
  return voices::tenStepFromKnob(view_.slider(VoiceSlider::Speed).top(), voices::Knob::trackTop());
}

int16_t VoiceEngines::PitchFromKnob() const {
  return voices::tenStepFromKnob(view_.slider(VoiceSlider::Pitch).top(), voices::Knob::trackTop());
}

// The stored value, the engine and the knob are updated in that order. Moving the knob to match
// means VolumeFromKnob reads the same value back.
void VoiceEngines::SetVolume(uint8_t volume) {
  vars_.CurrentVolume = volume;
  applyVolumeToEngine(volume);
  view_.slider(VoiceSlider::Volume).setTop(voices::knobTopForVolume(volume, voices::Knob::trackTop()));
}

void VoiceEngines::SetSpeed(int16_t speed) {
  vars_.CurrentSpeed = speed;
  applySpeedToEngine(speed);
  view_.slider(VoiceSlider::Speed).setTop(voices::knobTopForTenStep(speed, voices::Knob::trackTop()));
}

void VoiceEngines::SetPitch(int16_t pitch) {
  vars_.CurrentPitch = pitch;
  applyPitchToEngine(pitch);
  view_.slider(VoiceSlider::Pitch).setTop(voices::knobTopForTenStep(pitch, voices::Knob::trackTop()));
}

// A range mapping that overflows, or a setting the older engine refuses, leaves the engine as it was.
void VoiceEngines::applyVolumeToEngine(uint8_t volume) {
  // The older engine takes left and right volume separately, and both get the same mapped value.
  // Without an engine control nothing is applied.
  if (olderEngineInUse()) {
    if (!vars_.DSS) return;
    if (auto value = voices::sapi4VolumeFor(volume, vars_.Sapi4VolumeMin, vars_.Sapi4VolumeMax)) {
      vars_.DSS->setVolumeLeft(*value);
      vars_.DSS->setVolumeRight(*value);
    }
  } else if (vars_.Voice) {
    // The main voice takes the 0..100 value unmapped.
    vars_.Voice->setVolume(volume);
  }
}

void VoiceEngines::applySpeedToEngine(int16_t speed) {
  if (olderEngineInUse()) {
    if (!vars_.DSS) return;
    if (auto value = voices::sapi4TenStepFor(speed, vars_.Sapi4SpeedMin, vars_.Sapi4SpeedMax))
      vars_.DSS->setSpeed(*value);
  } else if (vars_.Voice) {
    // The main voice takes the -10..10 value directly as its rate.
    vars_.Voice->setRate(speed);
  }
}

// The main voice gets its pitch from the prosody tags spoken before each line.
void VoiceEngines::applyPitchToEngine(int16_t pitch) {
  // For the main voice this returns at once, because only the older engine's control takes a pitch
  // setting here.
  if (!olderEngineInUse() || !vars_.DSS) return;
  if (auto value = voices::sapi4TenStepFor(pitch, vars_.Sapi4PitchMin, vars_.Sapi4PitchMax))
    vars_.DSS->setPitch(*value);
}

namespace {

// What the keys of one slider act on.
struct SliderKeys {
  voices::Knob& knob;
  // current is the value before the key. The bounds are checked against it so that a key at a
  // limit changes nothing.
  int current, step, low, high;
  std::function<void(int)> set;  // applies and stores a value
  std::function<void()> reset;   // the double click
  std::function<int()> value;    // the value after the change
  const char* suffix;
};

}  // namespace

// A changed value is spoken in the Verbose mode, while nothing else speaks.
static void sliderKeyDown(bool verbose, SpeechController& speech, const SliderKeys& slider, int keyCode) {
  // Up and Down clamp to the range. With volume at 97, Up sets min(102, 100) = 100; at 100, Up
  // returns before anything is set, spoken or shown.
  switch (keyCode) {
    case forms::kVkUp:
      if (slider.current == slider.high) return;
      slider.set(std::min(slider.current + slider.step, slider.high));
      break;
    case forms::kVkDown:
      if (slider.current == slider.low) return;
      slider.set(std::max(slider.current - slider.step, slider.low));
      break;
    // Space does what a double click does.
    case forms::kVkSpace:
      slider.reset();
      break;
    default:
      // Any other key returns before anything is spoken or shown.
      return;
  }
  // value() is read after the change, so the text is the stored, clamped value.
  const QString text = QString::number(slider.value());
  if (verbose && speech.state() == State::Idle) {
    speech.speakAfresh(text);
  }
  // The knob shows the value whatever the mode, e.g. "55%" for volume and "-3" for speed.
  slider.knob.showValue(text + slider.suffix);
}

void VoiceEngines::PictureVolumeButton_KeyDown(int& KeyCode, int&) {
  sliderKeyDown(
      verbose(), view_.speech(),
      {view_.slider(VoiceSlider::Volume), vars_.CurrentVolume, kVolumeStep, 0, 100,
       [this](int v) {
         // The value is already clamped to 0..100, so the narrowing cast keeps it unchanged.
         SetVolume(uint8_t(v));
         // The selected voice's record keeps the value, so ImpostaVoce can restore it when voices
         // are configured independently. No record is written while SelectedVoice lies outside the
         // table.
         if (VoiceInfo* voice = selectedVoiceRecord()) voice->Volume = vars_.CurrentVolume;
       },
       [this] { PictureVolumeButton_DblClick(); }, [this] { return int(vars_.CurrentVolume); }, "%"},
      KeyCode);
}

void VoiceEngines::PictureSpeedButton_KeyDown(int& KeyCode, int&) {
  sliderKeyDown(verbose(), view_.speech(),
                {view_.slider(VoiceSlider::Speed), vars_.CurrentSpeed, kTenStep, -10, 10,
                 [this](int v) {
                   SetSpeed(int16_t(v));
                   if (VoiceInfo* voice = selectedVoiceRecord()) voice->Speed = vars_.CurrentSpeed;
                 },
                 [this] { PictureSpeedButton_DblClick(); }, [this] { return int(vars_.CurrentSpeed); }, ""},
                KeyCode);
}

void VoiceEngines::PicturePitchButton_KeyDown(int& KeyCode, int&) {
  sliderKeyDown(verbose(), view_.speech(),
                {view_.slider(VoiceSlider::Pitch), vars_.CurrentPitch, kTenStep, -10, 10,
                 [this](int v) {
                   SetPitch(int16_t(v));
                   if (VoiceInfo* voice = selectedVoiceRecord()) voice->Pitch = vars_.CurrentPitch;
                 },
                 [this] { PicturePitchButton_DblClick(); }, [this] { return int(vars_.CurrentPitch); }, ""},
                KeyCode);
}

// A reset is stored in the selected voice's record, the same as a key change.
void VoiceEngines::PictureVolumeButton_DblClick() {
  SetVolume(kVolumeReset);
  if (VoiceInfo* voice = selectedVoiceRecord()) voice->Volume = vars_.CurrentVolume;
}

void VoiceEngines::PictureSpeedButton_DblClick() {
  SetSpeed(kTenStepReset);
  if (VoiceInfo* voice = selectedVoiceRecord()) voice->Speed = vars_.CurrentSpeed;
}

void VoiceEngines::PicturePitchButton_DblClick() {
  SetPitch(kTenStepReset);
  if (VoiceInfo* voice = selectedVoiceRecord()) voice->Pitch = vars_.CurrentPitch;
}

// Only toggles the check mark; sliderKeyDown learns the mode through verbose().
void VoiceEngines::menuVerbose_Click() {
  forms::MenuItem& item = *view_.voiceMenu(VoiceMenu::Verbose);
  item.setChecked(!item.checked());
}

// Unchecking leaves the records as they are. Checking copies the present settings into every
// record, so each voice starts from what is in use now.
void VoiceEngines::menuConfigureVoicesIndependently_Click() {
  forms::MenuItem& item = *view_.voiceMenu(VoiceMenu::ConfigureIndependently);
  if (item.checked()) {
    item.setChecked(false);
    return;
  }
  item.setChecked(true);
  for (VoiceInfo& voice : vars_.Voices) {
    voice.Volume = vars_.CurrentVolume;
    voice.Speed = vars_.CurrentSpeed;
    voice.Pitch = vars_.CurrentPitch;
  }
  // The full-volume option is switched off when independent settings are turned on. The item may
  // not be built yet, and then it is skipped.
  if (forms::MenuItem* maxVolume = view_.voiceMenu(VoiceMenu::AlwaysMaxVolume)) maxVolume->setChecked(false);
}

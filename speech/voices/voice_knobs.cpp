// The volume, speed and pitch sliders: applying a value to the engine in use, the knob's keys and
// double click, storing each change in the selected voice's record, the verbose mode that speaks
// a change, and the option that keeps the values per voice.
#include "shell/form1.h"
#include "voices/knob_scale.h"

namespace {

constexpr int kVolumeStep = 5, kVolumeReset = 50;
constexpr int kTenStep = 1, kTenStepReset = 0;

}  // namespace

uint8_t Form1::VolumeFromKnob() const {
  return voices::volumeFromKnob(VolumeKnob->top(), voices::Knob::trackTop());
}

int16_t Form1::SpeedFromKnob() const {
  return voices::tenStepFromKnob(SpeedKnob->top(), voices::Knob::trackTop());
}

int16_t Form1::PitchFromKnob() const {
  return voices::tenStepFromKnob(PitchKnob->top(), voices::Knob::trackTop());
}

void Form1::SetVolume(uint8_t volume) {
  CurrentVolume = volume;
  applyVolumeToEngine(volume);
  VolumeKnob->setTop(voices::knobTopForVolume(volume, voices::Knob::trackTop()));
}

void Form1::SetSpeed(int16_t speed) {
  CurrentSpeed = speed;
  applySpeedToEngine(speed);
  SpeedKnob->setTop(voices::knobTopForTenStep(speed, voices::Knob::trackTop()));
}

void Form1::SetPitch(int16_t pitch) {
  CurrentPitch = pitch;
  applyPitchToEngine(pitch);
  PitchKnob->setTop(voices::knobTopForTenStep(pitch, voices::Knob::trackTop()));
}

// A range mapping that overflows, or a setting the older engine refuses, leaves the engine as it was.
void Form1::applyVolumeToEngine(uint8_t volume) {
  if (SpeechEngine == kEngineSapi4) {
    if (!DSS) return;
    if (auto value = voices::sapi4VolumeFor(volume, Sapi4VolumeMin, Sapi4VolumeMax)) {
      DSS->setVolumeLeft(*value);
      DSS->setVolumeRight(*value);
    }
  } else if (Voice) {
    Voice->setVolume(volume);
  }
}

void Form1::applySpeedToEngine(int16_t speed) {
  if (SpeechEngine == kEngineSapi4) {
    if (!DSS) return;
    if (auto value = voices::sapi4TenStepFor(speed, Sapi4SpeedMin, Sapi4SpeedMax)) DSS->setSpeed(*value);
  } else if (Voice) {
    Voice->setRate(speed);
  }
}

// The main voice gets its pitch from the prosody tags spoken before each line.
void Form1::applyPitchToEngine(int16_t pitch) {
  if (SpeechEngine != kEngineSapi4 || !DSS) return;
  if (auto value = voices::sapi4TenStepFor(pitch, Sapi4PitchMin, Sapi4PitchMax)) DSS->setPitch(*value);
}

namespace {

// What the keys of one slider act on.
struct SliderKeys {
  voices::Knob& knob;
  int current, step, low, high;
  std::function<void(int)> set;  // applies and stores a value
  std::function<void()> reset;   // the double click
  std::function<int()> value;    // the value after the change
  const char* suffix;
};

}  // namespace

static void sliderKeyDown(Form1& form, const SliderKeys& slider, int keyCode) {
  switch (keyCode) {
    case forms::kVkUp:
      if (slider.current == slider.high) return;
      slider.set(std::min(slider.current + slider.step, slider.high));
      break;
    case forms::kVkDown:
      if (slider.current == slider.low) return;
      slider.set(std::max(slider.current - slider.step, slider.low));
      break;
    case forms::kVkSpace:
      slider.reset();
      break;
    default:
      return;
  }
  const QString text = QString::number(slider.value());
  if (form.menuVerbose && form.menuVerbose->checked() && form.Speech->state() == State::Idle) {
    form.Speech->speakAfresh(text);
  }
  slider.knob.showValue(text + slider.suffix);
}

void Form1::PictureVolumeButton_KeyDown(int& KeyCode, int&) {
  sliderKeyDown(*this,
                {*VolumeKnob, CurrentVolume, kVolumeStep, 0, 100,
                 [this](int v) {
                   SetVolume(uint8_t(v));
                   if (VoiceInfo* voice = selectedVoiceRecord()) voice->Volume = CurrentVolume;
                 },
                 [this] { PictureVolumeButton_DblClick(); }, [this] { return int(CurrentVolume); }, "%"},
                KeyCode);
}

void Form1::PictureSpeedButton_KeyDown(int& KeyCode, int&) {
  sliderKeyDown(*this,
                {*SpeedKnob, CurrentSpeed, kTenStep, -10, 10,
                 [this](int v) {
                   SetSpeed(int16_t(v));
                   if (VoiceInfo* voice = selectedVoiceRecord()) voice->Speed = CurrentSpeed;
                 },
                 [this] { PictureSpeedButton_DblClick(); }, [this] { return int(CurrentSpeed); }, ""},
                KeyCode);
}

void Form1::PicturePitchButton_KeyDown(int& KeyCode, int&) {
  sliderKeyDown(*this,
                {*PitchKnob, CurrentPitch, kTenStep, -10, 10,
                 [this](int v) {
                   SetPitch(int16_t(v));
                   if (VoiceInfo* voice = selectedVoiceRecord()) voice->Pitch = CurrentPitch;
                 },
                 [this] { PicturePitchButton_DblClick(); }, [this] { return int(CurrentPitch); }, ""},
                KeyCode);
}

void Form1::PictureVolumeButton_DblClick() {
  SetVolume(kVolumeReset);
  if (VoiceInfo* voice = selectedVoiceRecord()) voice->Volume = CurrentVolume;
}

void Form1::PictureSpeedButton_DblClick() {
  SetSpeed(kTenStepReset);
  if (VoiceInfo* voice = selectedVoiceRecord()) voice->Speed = CurrentSpeed;
}

void Form1::PicturePitchButton_DblClick() {
  SetPitch(kTenStepReset);
  if (VoiceInfo* voice = selectedVoiceRecord()) voice->Pitch = CurrentPitch;
}

void Form1::menuVerbose_Click() {
  menuVerbose->setChecked(!menuVerbose->checked());
}

void Form1::menuConfigureVoicesIndependently_Click() {
  if (menuConfigureVoicesIndependently->checked()) {
    menuConfigureVoicesIndependently->setChecked(false);
    return;
  }
  menuConfigureVoicesIndependently->setChecked(true);
  for (VoiceInfo& voice : Voices) {
    voice.Volume = CurrentVolume;
    voice.Speed = CurrentSpeed;
    voice.Pitch = CurrentPitch;
  }
  if (menuAlwaysSaveAudioWithMaxVolume) menuAlwaysSaveAudioWithMaxVolume->setChecked(false);
}

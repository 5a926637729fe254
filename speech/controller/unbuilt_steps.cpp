// Members of parts of the program that are built later, as the render uses them. Each part
// replaces its member here with the real one: until then the knobs are the values last set, and
// the output box chooses nothing (a finished render then gives the voice its first device).
#include "shell/form1.h"

void Form1::SetVolume(uint8_t volume) {
  CurrentVolume = volume;
}
void Form1::SetSpeed(int16_t speed) {
  CurrentSpeed = speed;
}
void Form1::SetPitch(int16_t pitch) {
  CurrentPitch = pitch;
}
uint8_t Form1::VolumeFromKnob() const {
  return CurrentVolume;
}
int16_t Form1::SpeedFromKnob() const {
  return CurrentSpeed;
}
int16_t Form1::PitchFromKnob() const {
  return CurrentPitch;
}
void Form1::ComboAudioOutput_Click() {}

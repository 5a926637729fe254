// The main window's voices as a render writes its files with them. UI thread only.
#include <algorithm>

#include "shell/form1.h"

sapi::SpVoice* Form1::renderVoice() {
  return Voice.get();
}

bool Form1::usesSapi4() const {
  return SpeechEngine == kEngineSapi4;
}

sapi4::EngineControl* Form1::sapi4Engine() {
  return DSS.get();
}

void Form1::restoreAudioOutput() {
  ComboAudioOutput_Click();
  // With no device chosen in the box the voice would go on speaking into a closed file.
  sapi::SpVoice& voice = *Voice;
  if (!std::dynamic_pointer_cast<sapi::SpFileStream>(voice.AudioOutputStream())) return;
  const auto outputs = voice.GetAudioOutputs();
  if (!outputs.empty()) voice.setAudioOutput(outputs.front());
}

void Form1::setRenderVolume(int32_t volume) {
  SetVolume(static_cast<uint8_t>(std::clamp(volume, 0, 100)));
}

void Form1::setRenderSpeed(int32_t speed) {
  SetSpeed(static_cast<int16_t>(speed));
}

void Form1::setRenderPitch(int32_t pitch) {
  SetPitch(static_cast<int16_t>(pitch));
}

VoiceProsody Form1::knobProsody() {
  return {VolumeFromKnob(), SpeedFromKnob(), PitchFromKnob()};
}

VoiceProsody Form1::selectedVoiceProsody() {
  const VoiceInfo* voice = selectedVoiceInfo();
  if (!voice) return knobProsody();
  return {voice->Volume, voice->Speed, voice->Pitch};
}

int32_t Form1::sapi4VolumeMax() {
  return DSS ? DSS->volumeMax().value_or(0) : 0;
}

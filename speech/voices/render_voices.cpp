// The voices as a render writes its files with them. UI thread only.
#include <algorithm>

#include "voices/voice_engines.h"

sapi::SpVoice* VoiceEngines::renderVoice() {
  return vars_.Voice.get();
}

bool VoiceEngines::usesSapi4() const {
  return olderEngineInUse();
}

sapi4::EngineControl* VoiceEngines::sapi4Engine() {
  return vars_.DSS.get();
}

void VoiceEngines::restoreAudioOutput() {
  ComboAudioOutput_Click();
  // With no device chosen in the box the voice would go on speaking into a closed file.
  sapi::SpVoice& voice = *vars_.Voice;
  if (!std::dynamic_pointer_cast<sapi::SpFileStream>(voice.AudioOutputStream())) return;
  const auto outputs = voice.GetAudioOutputs();
  if (!outputs.empty()) voice.setAudioOutput(outputs.front());
}

void VoiceEngines::setRenderVolume(int32_t volume) {
  SetVolume(static_cast<uint8_t>(std::clamp(volume, 0, 100)));
}

void VoiceEngines::setRenderSpeed(int32_t speed) {
  SetSpeed(static_cast<int16_t>(speed));
}

void VoiceEngines::setRenderPitch(int32_t pitch) {
  SetPitch(static_cast<int16_t>(pitch));
}

VoiceProsody VoiceEngines::knobProsody() {
  return {VolumeFromKnob(), SpeedFromKnob(), PitchFromKnob()};
}

VoiceProsody VoiceEngines::selectedVoiceProsody() {
  const VoiceInfo* voice = selectedVoiceInfo();
  if (!voice) return knobProsody();
  return {voice->Volume, voice->Speed, voice->Pitch};
}

int32_t VoiceEngines::sapi4VolumeMax() {
  return vars_.DSS ? vars_.DSS->volumeMax().value_or(0) : 0;
}

/*
 * Implements AudioOutputHost by forwarding to the main window: its voice and engine, the prosody
 * setters and knobs, the controller's abort request and part counter, and the progress window. The
 * option queries answer from the RenderOptions held by reference, so the host must not outlive
 * them.
 */
#include "controller/render_output_host.h"

#include <algorithm>

#include "form_wait_to_saving.h"
#include "shell/form1.h"

sapi::SpVoice& RenderOutputHost::Voice() {
  return *form_.Voice;
}

sapi4::EngineControl* RenderOutputHost::Sapi4Engine() {
  // Null unless the form's SpeechEngine is kEngineSapi4, even when DSS exists.
  return form_.SpeechEngine == kEngineSapi4 ? form_.DSS.get() : nullptr;
}

void RenderOutputHost::RestoreAudioOutput() {
  form_.ComboAudioOutput_Click();
  // With no device chosen in the box the voice would go on speaking into a closed file.
  sapi::SpVoice& voice = *form_.Voice;
  // A voice that ComboAudioOutput_Click already moved off a file stream is left as it is.
  if (!std::dynamic_pointer_cast<sapi::SpFileStream>(voice.AudioOutputStream())) return;
  const auto outputs = voice.GetAudioOutputs();
  // The first listed output is taken; with none listed, the voice keeps its file stream.
  if (!outputs.empty()) voice.setAudioOutput(outputs.front());
}

void RenderOutputHost::ResetPartCharCount() {
  form_.Speech->PartCharCount = 0;
}

void RenderOutputHost::RequestAbort() {
  // Only records the request; AbortRequested() reads it back.
  form_.Speech->SpeechRequest = Request::AbortRender;
}

bool RenderOutputHost::AbortRequested() {
  return form_.Speech->SpeechRequest == Request::AbortRender;
}

void RenderOutputHost::ReportProgress(const QString& message1, const QString& message2, bool grayed) {
  // The percent shown is the controller's SaveProgressPercent at the time of the call.
  form_.WaitToSavingWindow->AggiornaFormWaitToSaving(message1, message2, grayed,
                                                     form_.Speech->SaveProgressPercent);
}

void RenderOutputHost::SetVolume(int32_t volume) {
  // Clamping before the narrowing turns 130 into 100 and -5 into 0, not a wrapped byte.
  form_.SetVolume(static_cast<uint8_t>(std::clamp(volume, 0, 100)));
}

void RenderOutputHost::SetSpeed(int32_t speed) {
  form_.SetSpeed(static_cast<int16_t>(speed));
}

void RenderOutputHost::SetPitch(int32_t pitch) {
  form_.SetPitch(static_cast<int16_t>(pitch));
}

VoiceProsody RenderOutputHost::KnobProsody() {
  return {form_.VolumeFromKnob(), form_.SpeedFromKnob(), form_.PitchFromKnob()};
}

VoiceProsody RenderOutputHost::SelectedVoiceProsody() {
  const VoiceInfo* voice = form_.selectedVoiceInfo();
  // With no selected voice, the knobs' prosody is returned instead.
  if (!voice) return KnobProsody();
  return {voice->Volume, voice->Speed, voice->Pitch};
}

int32_t RenderOutputHost::Sapi4VolumeMax() {
  // 0 when there is no DSS engine or it reports no maximum volume.
  return form_.DSS ? form_.DSS->volumeMax().value_or(0) : 0;
}

// This and the next three queries answer from the render's options, not from the form's menus.
bool RenderOutputHost::AlwaysSaveAudioWithMaxVolume() {
  return options_.maxVolume;
}

bool RenderOutputHost::ConfigureVoicesIndependently() {
  return options_.voicesIndependent;
}

Mp3Quality RenderOutputHost::SelectedMp3Quality() {
  return options_.mp3Quality;
}

bool RenderOutputHost::RunWithIdlePriority() {
  return options_.idlePriority;
}

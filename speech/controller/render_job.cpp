// The render's values, and what it lends its output files: the voices through the controller's
// ports, its own abort request, progress and options.
#include "controller/render_job.h"

#include "controller/speech_controller.h"

RenderJob::RenderJob(SpeechController& controller, const SpeechControllerPorts& ports)
    : controller_(controller), ports_(ports) {}

void RenderJob::prepare(const RenderTarget& target, const RenderOptions& options) {
  target_ = target;
  options_ = options;
}

bool RenderJob::abortRequested() const {
  return controller_.SpeechRequest == Request::AbortRender;
}

sapi::SpVoice& RenderJob::Voice() {
  return *ports_.renderVoices.renderVoice();
}

sapi4::EngineControl* RenderJob::Sapi4Engine() {
  return sapi4InUse() ? ports_.renderVoices.sapi4Engine() : nullptr;
}

void RenderJob::RestoreAudioOutput() {
  ports_.renderVoices.restoreAudioOutput();
}

void RenderJob::ResetPartCharCount() {
  partCharCount_ = 0;
}

void RenderJob::RequestAbort() {
  controller_.SpeechRequest = Request::AbortRender;
}

bool RenderJob::AbortRequested() {
  return abortRequested();
}

void RenderJob::ReportProgress(const QString& message1, const QString& message2, bool grayed) {
  ports_.renderView.UpdateRenderProgress(message1, message2, grayed, progressPercent_);
}

void RenderJob::SetVolume(int32_t volume) {
  ports_.renderVoices.setRenderVolume(volume);
}

void RenderJob::SetSpeed(int32_t speed) {
  ports_.renderVoices.setRenderSpeed(speed);
}

void RenderJob::SetPitch(int32_t pitch) {
  ports_.renderVoices.setRenderPitch(pitch);
}

VoiceProsody RenderJob::KnobProsody() {
  return ports_.renderVoices.knobProsody();
}

VoiceProsody RenderJob::SelectedVoiceProsody() {
  return ports_.renderVoices.selectedVoiceProsody();
}

int32_t RenderJob::Sapi4VolumeMax() {
  return ports_.renderVoices.sapi4VolumeMax();
}

bool RenderJob::AlwaysSaveAudioWithMaxVolume() {
  return options_.maxVolume;
}

bool RenderJob::ConfigureVoicesIndependently() {
  return options_.voicesIndependent;
}

Mp3Quality RenderJob::SelectedMp3Quality() {
  return options_.mp3Quality;
}

bool RenderJob::RunWithIdlePriority() {
  return options_.idlePriority;
}

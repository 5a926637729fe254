// What the main window lends to a render's output files (AudioOutputFiles): its voices, the
// render's variables and options, and the progress window. UI thread only.
#pragma once

#include "controller/audio_output_files.h"
#include "controller/render_options.h"

class Form1;

class RenderOutputHost : public AudioOutputHost {
 public:
  // `options` are those of the render in progress.
  RenderOutputHost(Form1& form, const RenderOptions& options) : form_(form), options_(options) {}

  sapi::SpVoice& Voice() override;
  sapi4::EngineControl* Sapi4Engine() override;
  void RestoreAudioOutput() override;
  void ResetPartCharCount() override;
  void RequestAbort() override;
  bool AbortRequested() override;
  void ReportProgress(const QString& message1, const QString& message2, bool grayed) override;
  void SetVolume(int32_t volume) override;
  void SetSpeed(int32_t speed) override;
  void SetPitch(int32_t pitch) override;
  VoiceProsody KnobProsody() override;
  VoiceProsody SelectedVoiceProsody() override;
  int32_t Sapi4VolumeMax() override;
  bool AlwaysSaveAudioWithMaxVolume() override;
  bool ConfigureVoicesIndependently() override;
  Mp3Quality SelectedMp3Quality() override;
  bool RunWithIdlePriority() override;

 private:
  Form1& form_;
  const RenderOptions& options_;
};

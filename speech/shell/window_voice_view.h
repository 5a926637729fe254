// The main window as the voices see it (VoiceView): the controls, the option menus, the event lock,
// and what a chosen engine or voice changes elsewhere on the window.
#pragma once

#include "voices/voice_view.h"

class Form1;

class WindowVoiceView : public VoiceView {
 public:
  explicit WindowVoiceView(Form1& window) : window_(window) {}

  forms::Form& voiceWindow() override;
  void reportVoiceProblem(const QString& message) override;
  forms::ComboBox& voiceBox() override;
  forms::PictureBox& voiceFlag() override;
  const forms::PictureBox& flagPicture(int flag) override;
  forms::ComboBox& audioOutputBox() override;
  forms::ComboBox& audioFormatBox() override;
  voices::Knob& slider(VoiceSlider which) override;
  forms::MenuItem* voiceMenu(VoiceMenu which) override;
  forms::CheckBox& trackingBox() override;
  void enableVoiceControls(bool on) override;
  void engineChosen(bool olderEngine) override;
  void showChosenVoice(const QString& entry) override;
  void voiceApplied(VoiceInfo& voice) override;
  void insertVoiceTagLine() override;
  ControlEvents& controlEvents() override;
  SpeechController& speech() override;
  void tickNow() override;
  void kick() override;
  void listenToMainVoice(sapi::SpVoice& voice) override;
  void listenToOlderEngine(sapi4::EngineControl& engine) override;

 private:
  Form1& window_;
};

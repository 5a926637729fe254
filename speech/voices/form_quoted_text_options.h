// The dialog in which the user switches the separate voice for quoted text on or off and chooses
// that voice, its speed and its pitch. It reads the main window's settings when it loads and hands
// the choice back on OK; Cancel changes nothing.
#pragma once

#include <forms/form.h>

#include <cstdint>
#include <memory>

#include "voices/knob.h"

class Form1;

class FormQuotedTextOptions : public forms::Form {
 public:
  explicit FormQuotedTextOptions(Form1& owner);
  ~FormQuotedTextOptions() override;

  forms::PictureBox* PictureVoid = nullptr;
  forms::CheckBox* CheckEnableVoiceForQuotedText = nullptr;
  forms::CommandButton* CommandCancel = nullptr;
  forms::CommandButton* CommandOK = nullptr;
  forms::Frame* FrameVoiceSelect = nullptr;
  forms::Frame* FrameSubVoiceSelect = nullptr;
  forms::ComboBox* ComboVoci = nullptr;
  std::unique_ptr<voices::Knob> SpeedKnob, PitchKnob;

  int16_t Speed() const { return speed_; }
  int16_t Pitch() const { return pitch_; }

  void CheckEnableVoiceForQuotedText_Click();
  void ComboVoci_Click();
  void CommandOK_Click();
  void CommandCancel_Click();
  void PictureSpeedButton_KeyDown(int& KeyCode, int& Shift);
  void PicturePitchButton_KeyDown(int& KeyCode, int& Shift);

  int16_t QuotedSpeedFromKnob() const;
  int16_t QuotedPitchFromKnob() const;
  void SetQuotedSpeedKnob(int16_t value);
  void SetQuotedPitchKnob(int16_t value);
  // Speaks a text with the chosen voice, speed and pitch.
  void SpeakVerboseValue(const QString& text);

 protected:
  void Form_Load() override;

 private:
  void enableVoiceChoice(bool on);
  void knobKeyDown(voices::Knob& knob, int16_t& value, int keyCode,
                   void (FormQuotedTextOptions::*set)(int16_t));

  Form1& owner_;
  int16_t speed_ = 0;
  int16_t pitch_ = 0;
  int16_t voiceIndex_ = 0;
  int16_t voiceCount_ = 0;
  uint8_t eventLock_ = 0;
};

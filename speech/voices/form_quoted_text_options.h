// The dialog in which the user switches the separate voice for quoted text on or off and chooses
// that voice, its speed and its pitch. It reads its owner's settings when it loads and hands the
// choice back on OK; Cancel changes nothing.
#pragma once

#include <forms/form.h>

#include <QString>
#include <cstdint>
#include <memory>

#include "voices/knob.h"

// What the dialog reads and sets: the voices and the quoted-text voice of the main window.
class QuotedVoiceOwner {
 public:
  virtual ~QuotedVoiceOwner() = default;
  virtual uint8_t IsVoiceDifferentForQuotedTextEnabled() const = 0;
  virtual int16_t GetVoicesCount() const = 0;
  // The voice's name, as the engine knows it; "" for a number outside the table.
  virtual QString GetVoiceName(int16_t In_VoiceIndex) const = 0;
  virtual int16_t GetVoiceSelectedForQuoted() const = 0;
  virtual int16_t GetSpeedForQuoted() const = 0;
  virtual int16_t GetPitchForQuoted() const = 0;
  virtual void SetVoiceParametersForQuotedText(uint8_t FlagEnable, int16_t Index, int16_t Speed,
                                               int16_t Pitch) = 0;
  // Speaks text (with its tags) at once, as a sample of a choice.
  virtual void speakSample(const QString& text) = 0;
  // A changed value is spoken (the Verbose option).
  virtual bool verbose() const = 0;
};

class FormQuotedTextOptions : public forms::Form {
 public:
  explicit FormQuotedTextOptions(QuotedVoiceOwner& owner);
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

  QuotedVoiceOwner& owner_;
  int16_t speed_ = 0;
  int16_t pitch_ = 0;
  int16_t voiceIndex_ = 0;
  int16_t voiceCount_ = 0;
  uint8_t eventLock_ = 0;
};

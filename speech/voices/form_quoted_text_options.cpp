/*
 * A dialog that picks a separate voice, speed and pitch for quoted text. The constructor places
 * the controls in twips and wires their events. Form_Load then reads the current settings from the
 * owner and fills the voice list. The knobs keep speed_ and pitch_ in step with their positions,
 * and samples are spoken through the owner with the settings not yet saved. OK hands the checkbox
 * state, list index, speed and pitch back to the owner, and Cancel only unloads. eventLock_ stops
 * the list from speaking a sample while the dialog is setting the selection itself.
 */
#include "voices/form_quoted_text_options.h"

#include <forms/placement.h>

#include "support/multi_lang.h"
#include "voices/knob_scale.h"
#include "voices/quoted_text.h"

FormQuotedTextOptions::FormQuotedTextOptions(QuotedVoiceOwner& owner)
    : forms::Form(QStringLiteral("FormQuotedTextOptions")), owner_(owner) {
  setCaption("Voice for Quoted Texts");
  setBorderStyle(forms::BorderStyle::FixedDialog);
  setWidth(6015);
  setHeight(3180);
  PictureVoid = forms::addPlaced<forms::PictureBox>(*this, "PictureVoid", {0, 0, 15, 15});
  PictureVoid->widget()->setFocusPolicy(Qt::StrongFocus);
  CheckEnableVoiceForQuotedText =
      forms::addPlaced<forms::CheckBox>(*this, "CheckEnableVoiceForQuotedText", {120, 120, 5655, 315});
  CheckEnableVoiceForQuotedText->setCaption("Use different voice for Quoted Text");
  CommandCancel = forms::addPlaced<forms::CommandButton>(*this, "CommandCancel", {4560, 2160, 1215, 375});
  CommandCancel->setCaption("Cancel");
  CommandCancel->setCancel(true);
  CommandOK = forms::addPlaced<forms::CommandButton>(*this, "CommandOK", {3240, 2160, 1215, 375});
  CommandOK->setCaption("OK");
  CommandOK->setDefault(true);
  FrameVoiceSelect = forms::addPlaced<forms::Frame>(*this, "FrameVoiceSelect", {120, 480, 3495, 1575});
  FrameVoiceSelect->setCaption("Voice Select");
  FrameSubVoiceSelect =
      forms::addPlaced<forms::Frame>(*this, "FrameSubVoiceSelect", {60, 240, 3375, 615}, FrameVoiceSelect);
  FrameSubVoiceSelect->setCaption("Voice");
  ComboVoci = forms::addPlaced<forms::ComboBox>(*this, "ComboVoci", {0, 240, 3375, 315}, FrameSubVoiceSelect);
  SpeedKnob = std::make_unique<voices::Knob>(*this, "Speed", forms::TwipsRect{3720, 480, 975, 1575}, 0);
  PitchKnob = std::make_unique<voices::Knob>(*this, "Pitch", forms::TwipsRect{4800, 480, 975, 1575}, 3);
  // The voice controls start disabled, and CheckEnableVoiceForQuotedText_Click switches them along
  // with the checkbox.
  enableVoiceChoice(false);

  CheckEnableVoiceForQuotedText->onClick = [this] { CheckEnableVoiceForQuotedText_Click(); };
  ComboVoci->onClick = [this] { ComboVoci_Click(); };
  CommandOK->onClick = [this] { CommandOK_Click(); };
  CommandCancel->onClick = [this] { CommandCancel_Click(); };
  SpeedKnob->onKeyDown = [this](int& keyCode, int& shift) { PictureSpeedButton_KeyDown(keyCode, shift); };
  PitchKnob->onKeyDown = [this](int& keyCode, int& shift) { PicturePitchButton_KeyDown(keyCode, shift); };
  SpeedKnob->onDblClick = [this] { SetQuotedSpeedKnob(0); };
  PitchKnob->onDblClick = [this] { SetQuotedPitchKnob(0); };
  // A drag reads the value back from where the knob now sits, while keys and double-clicks go
  // through the Set functions, which move the knob.
  SpeedKnob->onDragged = [this] { speed_ = QuotedSpeedFromKnob(); };
  PitchKnob->onDragged = [this] { pitch_ = QuotedPitchFromKnob(); };
  SpeedKnob->restingCaption = [] { return MultiLang::TranslateText("Speed"); };
  PitchKnob->restingCaption = [] { return MultiLang::TranslateText("Pitch"); };
}

FormQuotedTextOptions::~FormQuotedTextOptions() = default;

void FormQuotedTextOptions::Form_Load() {
  MultiLang::TranslateForm(*this);
  voiceCount_ = owner_.GetVoicesCount();
  // With no voices the list stays empty and the checkbox keeps its default.
  if (voiceCount_ == 0) return;
  if (owner_.IsVoiceDifferentForQuotedTextEnabled() != 0) CheckEnableVoiceForQuotedText->setValue(1);
  for (int16_t i = 0; i < voiceCount_; ++i) ComboVoci->addItem(owner_.GetVoiceName(i));
  // A remembered voice that is no longer in the list gives way to the first one.
  voiceIndex_ = owner_.GetVoiceSelectedForQuoted();
  if (voiceIndex_ < 0 || voiceIndex_ >= ComboVoci->listCount()) voiceIndex_ = 0;
  SetQuotedSpeedKnob(owner_.GetSpeedForQuoted());
  SetQuotedPitchKnob(owner_.GetPitchForQuoted());
  // The lock lets a click caused by setListIndex store voiceIndex_ without speaking a sample.
  ++eventLock_;
  ComboVoci->setListIndex(voiceIndex_);
  --eventLock_;
}

void FormQuotedTextOptions::CheckEnableVoiceForQuotedText_Click() {
  enableVoiceChoice(CheckEnableVoiceForQuotedText->value() == 1);
}

void FormQuotedTextOptions::enableVoiceChoice(bool on) {
  for (forms::Control* control : std::initializer_list<forms::Control*>{
           FrameVoiceSelect, FrameSubVoiceSelect, ComboVoci, SpeedKnob->frame, PitchKnob->frame,
           SpeedKnob->button, PitchKnob->button})
    control->setEnabled(on);
}

void FormQuotedTextOptions::ComboVoci_Click() {
  // The index is stored before the lock check, so voiceIndex_ follows the list even while it is
  // locked.
  voiceIndex_ = int16_t(ComboVoci->listIndex());
  if (eventLock_ > 0) return;
  SpeakVerboseValue(owner_.GetVoiceName(voiceIndex_));
}

void FormQuotedTextOptions::SpeakVerboseValue(const QString& text) {
  // The engine knows a voice by its name, not by the vendor-prefixed text of the list.
  const voices::QuotedVoice voice{owner_.GetVoiceName(int16_t(ComboVoci->listIndex())), speed_, pitch_};
  owner_.speakSample(voices::quotedSampleTags(voice) + text);
}

int16_t FormQuotedTextOptions::QuotedSpeedFromKnob() const {
  // The reverse of knobTopForTenStep, used by SetQuotedSpeedKnob: it turns the knob's top,
  // measured against the track's top, back into a step.
  return voices::tenStepFromKnob(SpeedKnob->top(), voices::Knob::trackTop());
}

int16_t FormQuotedTextOptions::QuotedPitchFromKnob() const {
  return voices::tenStepFromKnob(PitchKnob->top(), voices::Knob::trackTop());
}

void FormQuotedTextOptions::SetQuotedSpeedKnob(int16_t value) {
  speed_ = value;
  SpeedKnob->setTop(voices::knobTopForTenStep(value, voices::Knob::trackTop()));
}

void FormQuotedTextOptions::SetQuotedPitchKnob(int16_t value) {
  pitch_ = value;
  PitchKnob->setTop(voices::knobTopForTenStep(value, voices::Knob::trackTop()));
}

void FormQuotedTextOptions::knobKeyDown(voices::Knob& knob, int16_t& value, int keyCode,
                                        void (FormQuotedTextOptions::*set)(int16_t)) {
  // value refers to speed_ or pitch_, which set also writes, so after the switch it holds the new
  // step. Up and Down stay within -10..10 and return silently at a limit, Space resets to 0, and
  // any other key does nothing.
  switch (keyCode) {
    case forms::kVkUp:
      if (value == 10) return;
      (this->*set)(int16_t(std::min(value + 1, 10)));
      break;
    case forms::kVkDown:
      if (value == -10) return;
      (this->*set)(int16_t(std::max(value - 1, -10)));
      break;
    case forms::kVkSpace:
      (this->*set)(0);
      break;
    default:
      return;
  }
  // This speaks and shows the step just set: at pitch 9, Up gives "10".
  if (owner_.verbose()) SpeakVerboseValue(QString::number(value));
  knob.showValue(QString::number(value));
}

void FormQuotedTextOptions::PictureSpeedButton_KeyDown(int& KeyCode, int&) {
  knobKeyDown(*SpeedKnob, speed_, KeyCode, &FormQuotedTextOptions::SetQuotedSpeedKnob);
}

void FormQuotedTextOptions::PicturePitchButton_KeyDown(int& KeyCode, int&) {
  knobKeyDown(*PitchKnob, pitch_, KeyCode, &FormQuotedTextOptions::SetQuotedPitchKnob);
}

void FormQuotedTextOptions::CommandOK_Click() {
  // Any checkbox value other than 1 is stored as 0.
  owner_.SetVoiceParametersForQuotedText(CheckEnableVoiceForQuotedText->value() == 1 ? 1 : 0,
                                         int16_t(ComboVoci->listIndex()), speed_, pitch_);
  unload();
}

void FormQuotedTextOptions::CommandCancel_Click() {
  unload();
}

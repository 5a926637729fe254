// The main window's voice controls: their places in the voice column, and the window as the
// voices see it (VoiceView): the controls, the option menus, the event lock, and what a chosen
// engine or voice changes elsewhere on the window.
#include <forms/placement.h>

#include "shell/form1.h"
#include "voices/flag_pictures.h"
#include "voices/voice_language.h"
#include "window_layout.h"

namespace {

// Entries of the editor's pop-up menu that only the main voice's engine can carry out.
const char* const kSapi5OnlyMenus[] = {"menuPlaySoundFile",
                                       "menuRecognitionSample",
                                       "menuRecognitionWithTimeoutSample",
                                       "menuTAGValidityOnlyForCurrentLine",
                                       "menuInsertSpecialTAG",
                                       "menuCallRoutineSample"};

}  // namespace

// Every accessor below dereferences the pointers set here, so this must run before any of them.
// The three sub-frames are 540 high and stacked at tops 240, 780 and 1320, so each starts where
// the one above ends (240 + 540 = 780, 780 + 540 = 1320). Each combo box sits at 240 inside its
// frame, under the caption row, and every width grows by kColumnGrowth with the column.
void Form1::buildVoiceControls() {
  using WindowLayout::kColumnGrowth;
  FrameVoice = forms::addPlaced<forms::Frame>(*this, "FrameVoice",
                                              {WindowLayout::kColumnLeft, WindowLayout::kVoiceFrameTop,
                                               WindowLayout::kColumnWidth, WindowLayout::kVoiceFrameHeight});
  FrameVoice->setCaption("Voice Select");
  FrameSubVoiceSelect = forms::addPlaced<forms::Frame>(*this, "FrameSubVoiceSelect",
                                                       {60, 240, 3015 + kColumnGrowth, 540}, FrameVoice);
  FrameSubVoiceSelect->setCaption("Voice");
  // The voice box takes the frame's whole width for the voices' long names; the flag stands in the
  // caption's row, at its right.
  const forms::TwipsRect flagPlace{2655 + kColumnGrowth, 0, 360, 240};
  ComboVoci = forms::addPlaced<forms::ComboBox>(*this, "ComboVoci", {0, 240, 3015 + kColumnGrowth, 315},
                                                FrameSubVoiceSelect);
  ImageBandiera = forms::addPlaced<forms::PictureBox>(*this, "ImageBandiera", flagPlace, FrameSubVoiceSelect);
  // One hidden picture box per flag picture, all at the flag's place; ImageBanner[i] holds
  // voices::flagPicture(i), so flagPicture(flag) uses the same numbering. None is shown here; they
  // keep the pictures at hand.
  for (int i = 0; i < voices::kFlagPictureCount; ++i) {
    auto& banner = add<forms::PictureBox>("ImageBanner", i);
    banner.setContainer(*FrameSubVoiceSelect);
    banner.setGeometry(flagPlace);
    banner.setPicture(QPixmap::fromImage(voices::flagPicture(i)));
    banner.setVisible(false);
    ImageBanner.push_back(&banner);
  }
  FrameAudioOutput = forms::addPlaced<forms::Frame>(*this, "FrameAudioOutput",
                                                    {60, 780, 3015 + kColumnGrowth, 540}, FrameVoice);
  FrameAudioOutput->setCaption("Audio Output");
  ComboAudioOutput = forms::addPlaced<forms::ComboBox>(*this, "ComboAudioOutput",
                                                       {0, 240, 3015 + kColumnGrowth, 315}, FrameAudioOutput);
  FrameAudioFormats = forms::addPlaced<forms::Frame>(*this, "FrameAudioFormats",
                                                     {60, 1320, 3015 + kColumnGrowth, 540}, FrameVoice);
  FrameAudioFormats->setCaption("Audio Format");
  ComboAudioFormat = forms::addPlaced<forms::ComboBox>(
      *this, "ComboAudioFormat", {0, 240, 3015 + kColumnGrowth, 315}, FrameAudioFormats);

  // The knobs stand in the room added for them in the column, spread over its width.
  const int knobStep = (WindowLayout::kColumnWidth - 975) / 2;
  // With knobStep = (kColumnWidth − 975) / 2, knob 0 starts at the column's left and knob 2 ends
  // at its right edge, leaving two equal gaps. For example, a width of 3135 gives a step of 1080,
  // so the knobs start at 0, 1080 and 2160 and the last ends at 3135.
  const auto knobAt = [&](int i) {
    return forms::TwipsRect{WindowLayout::kColumnLeft + i * knobStep, WindowLayout::kKnobsTop, 975,
                            WindowLayout::kKnobHeight};
  };
  VolumeKnob = std::make_unique<voices::Knob>(*this, "Volume", knobAt(0), 0);
  SpeedKnob = std::make_unique<voices::Knob>(*this, "Speed", knobAt(1), 3);
  PitchKnob = std::make_unique<voices::Knob>(*this, "Pitch", knobAt(2), 6);
}

forms::Form& Form1::voiceWindow() {
  return *this;
}

forms::ComboBox& Form1::voiceBox() {
  return *ComboVoci;
}

forms::PictureBox& Form1::voiceFlag() {
  return *ImageBandiera;
}

// The index is not checked: `flag` must lie from 0 to kFlagPictureCount − 1, the banners built in
// buildVoiceControls.
const forms::PictureBox& Form1::flagPicture(int flag) {
  return *ImageBanner[size_t(flag)];
}

forms::ComboBox& Form1::audioOutputBox() {
  return *ComboAudioOutput;
}

forms::ComboBox& Form1::audioFormatBox() {
  return *ComboAudioFormat;
}

// Pitch breaks out to the final return, so any value that is neither Volume nor Speed yields the
// pitch knob and every path returns a knob.
voices::Knob& Form1::slider(VoiceSlider which) {
  switch (which) {
    case VoiceSlider::Volume:
      return *VolumeKnob;
    case VoiceSlider::Speed:
      return *SpeedKnob;
    case VoiceSlider::Pitch:
      break;
  }
  return *PitchKnob;
}

// Gives nullptr only for a value outside the listed options; callers must test the result.
forms::MenuItem* Form1::voiceMenu(VoiceMenu which) {
  switch (which) {
    case VoiceMenu::OlderEngine:
      return menuSAPI4;
    case VoiceMenu::MainEngine:
      return menuSAPI5;
    case VoiceMenu::Verbose:
      return menuVerbose;
    case VoiceMenu::ConfigureIndependently:
      return menuConfigureVoicesIndependently;
    case VoiceMenu::AutoSelectFormat:
      return menuAutoSelectAudioFormat;
    case VoiceMenu::SpeakCountryToo:
      return menuOnVoiceSelectSpeakCountryToo;
    case VoiceMenu::QuotedTextVoice:
      return menuCustomizeVoiceInQuotedText;
    case VoiceMenu::AlwaysMaxVolume:
      return menuAlwaysSaveAudioWithMaxVolume;
    case VoiceMenu::QuickSelect:
      return MenuQuickVoiceSelect;
  }
  return nullptr;
}

forms::CheckBox& Form1::trackingBox() {
  return *CheckTracking;
}

// Switches the voice frame, the three knob frames and the speech and command frames together.
// Every pointer is dereferenced, so all six must already exist.
void Form1::enableVoiceControls(bool on) {
  for (forms::Control* control :
       std::initializer_list<forms::Control*>{FrameSubVoiceSelect, VolumeKnob->frame, SpeedKnob->frame,
                                              PitchKnob->frame, FrameSpeech, FrameCommandEx})
    control->setEnabled(on);
}

// Showing the main engine's menus again relies on calling this with false. Entries that find
// cannot locate by name are simply passed over.
void Form1::engineChosen(bool olderEngine) {
  // Choosing the older engine checks the first split choice again.
  if (olderEngine && !menuSplitSize.empty() && menuSplitSize[0]->onClick) menuSplitSize[0]->onClick();
  if (menuAddInitialAndFinalSilence) menuAddInitialAndFinalSilence->setEnabled(!olderEngine);
  for (const char* name : kSapi5OnlyMenus)
    if (auto* item = find<forms::MenuItem>(name)) item->setVisible(!olderEngine);
}

// Panel 2 is repainted at once, so the new voice shows even before control returns to the event
// loop.
void Form1::showChosenVoice(const QString& entry) {
  StatusBar[2]->setCaption(entry);
  StatusBar[2]->widget()->repaint();
}

void Form1::insertVoiceTagLine() {
  InsertVoiceTagLine();
}

void Form1::kick() {
  run_.kick();
}

// Speech must have been created before this is called.
SpeechController& Form1::speech() {
  return *Speech;
}

// Runs the timer's handler directly, outside the timer's own schedule.
void Form1::tickNow() {
  TimerSpeech_Timer();
}

// The form is the connections' context object, so Qt drops them when the form is destroyed. The
// Word event's long position and length are narrowed to int32_t; its stream number and stream
// position are ignored.
void Form1::listenToMainVoice(sapi::SpVoice& voice) {
  QObject::connect(&voice, &sapi::SpVoice::Word, this, [this](long, qint64, long position, long length) {
    Voice_Word(static_cast<int32_t>(position), static_cast<int32_t>(length));
  });
  QObject::connect(&voice, &sapi::SpVoice::EndStream, this, [this](long, qint64) { Voice_EndStream(); });
  QObject::connect(&voice, &sapi::SpVoice::AudioLevel, this, [this](long, qint64, long level) {
    character_.Voice_AudioLevel(static_cast<int32_t>(level));
  });
}

// Only the mouth height of each visual event reaches the character; AudioStop carries no data.
void Form1::listenToOlderEngine(sapi4::EngineControl& engine) {
  QObject::connect(&engine, &sapi4::EngineControl::AudioStop, this, [this] { DSS_AudioStop(); });
  QObject::connect(&engine, &sapi4::EngineControl::Visual, this,
                   [this](const sapi4::VisualInfo& info) { character_.DSS_Visual(info.mouthHeight); });
}

// The main window's voice controls: their places in the voice column.
#include <forms/placement.h>

#include "shell/form1.h"
#include "support/window_layout.h"
#include "voices/flag_pictures.h"
#include "voices/voice_language.h"

// Rectangles are in twips, relative to the container given as the last argument. The three
// sub-frames are 540 high with tops at 240, 780 and 1320, so each starts where the one above ends.
// Each combo sits at y 240 inside its frame, below the caption row.
void Form1::buildVoiceControls() {
  using WindowLayout::kColumnGrowth;
  controls().FrameVoice =
      forms::addPlaced<forms::Frame>(*this, "FrameVoice",
                                     {WindowLayout::kColumnLeft, WindowLayout::kVoiceFrameTop,
                                      WindowLayout::kColumnWidth, WindowLayout::kVoiceFrameHeight});
  controls().FrameVoice->setCaption("Voice Select");
  controls().FrameSubVoiceSelect = forms::addPlaced<forms::Frame>(
      *this, "FrameSubVoiceSelect", {60, 240, 3015 + kColumnGrowth, 540}, controls().FrameVoice);
  controls().FrameSubVoiceSelect->setCaption("Voice");
  // The voice box takes the frame's whole width for the voices' long names; the flag stands in the
  // caption's row, at its right.
  const forms::TwipsRect flagPlace{2655 + kColumnGrowth, 0, 360, 240};
  controls().ComboVoci = forms::addPlaced<forms::ComboBox>(
      *this, "ComboVoci", {0, 240, 3015 + kColumnGrowth, 315}, controls().FrameSubVoiceSelect);
  controls().ImageBandiera =
      forms::addPlaced<forms::PictureBox>(*this, "ImageBandiera", flagPlace, controls().FrameSubVoiceSelect);
  // The banners all share the flag's place and start hidden. ImageBanner[i] holds flagPicture(i),
  // so an index selects both.
  for (int i = 0; i < voices::kFlagPictureCount; ++i) {
    auto& banner = add<forms::PictureBox>("ImageBanner", i);
    banner.setContainer(*controls().FrameSubVoiceSelect);
    banner.setGeometry(flagPlace);
    banner.setPicture(QPixmap::fromImage(voices::flagPicture(i)));
    banner.setVisible(false);
    controls().ImageBanner.push_back(&banner);
  }
  controls().FrameAudioOutput = forms::addPlaced<forms::Frame>(
      *this, "FrameAudioOutput", {60, 780, 3015 + kColumnGrowth, 540}, controls().FrameVoice);
  controls().FrameAudioOutput->setCaption("Audio Output");
  controls().ComboAudioOutput = forms::addPlaced<forms::ComboBox>(
      *this, "ComboAudioOutput", {0, 240, 3015 + kColumnGrowth, 315}, controls().FrameAudioOutput);
  controls().FrameAudioFormats = forms::addPlaced<forms::Frame>(
      *this, "FrameAudioFormats", {60, 1320, 3015 + kColumnGrowth, 540}, controls().FrameVoice);
  controls().FrameAudioFormats->setCaption("Audio Format");
  controls().ComboAudioFormat = forms::addPlaced<forms::ComboBox>(
      *this, "ComboAudioFormat", {0, 240, 3015 + kColumnGrowth, 315}, controls().FrameAudioFormats);

  // The knobs stand in the room added for them in the column, spread over its width.
  const int knobStep = (WindowLayout::kColumnWidth - 975) / 2;
  const auto knobAt = [&](int i) {
    return forms::TwipsRect{WindowLayout::kColumnLeft + i * knobStep, WindowLayout::kKnobsTop, 975,
                            WindowLayout::kKnobHeight};
  };
  VolumeKnob = std::make_unique<voices::Knob>(*this, "Volume", knobAt(0), 0);
  SpeedKnob = std::make_unique<voices::Knob>(*this, "Speed", knobAt(1), 3);
  PitchKnob = std::make_unique<voices::Knob>(*this, "Pitch", knobAt(2), 6);
}

// The main window's controls of the voices and engines: the voice box with the language flag, the
// output device and format boxes, the three sliders and the quick voice-select menus; and the
// wiring of their events and of the option menus that belong to them.
#include <QEvent>
#include <QMenu>

#include <forms/placement.h>
#include <forms/widget_events.h>

#include "multi_lang.h"
#include "shell/form1.h"
#include "voices/flag_pictures.h"
#include "voices/quick_select.h"
#include "voices/voice_language.h"
#include "window_layout.h"

namespace {

void onClick(forms::MenuItem* item, std::function<void()> handler) {
  if (item) item->onClick = std::move(handler);
}

}  // namespace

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
  const auto knobAt = [&](int i) {
    return forms::TwipsRect{WindowLayout::kColumnLeft + i * knobStep, WindowLayout::kKnobsTop, 975,
                            WindowLayout::kKnobHeight};
  };
  VolumeKnob = std::make_unique<voices::Knob>(*this, "Volume", knobAt(0), 0);
  SpeedKnob = std::make_unique<voices::Knob>(*this, "Speed", knobAt(1), 3);
  PitchKnob = std::make_unique<voices::Knob>(*this, "Pitch", knobAt(2), 6);

  buildQuickSelectMenus();
}

void Form1::wireVoiceControls() {
  ComboVoci->onClick = [this] { ComboVoci_Click(); };
  ComboAudioOutput->onClick = [this] { ComboAudioOutput_Click(); };
  ComboAudioFormat->onClick = [this] { ComboAudioFormat_Click(); };
  new forms::WidgetEventWatcher(ImageBandiera->widget(), QEvent::MouseButtonDblClick,
                                [this] { ImageBandiera_DblClick(); });

  VolumeKnob->onKeyDown = [this](int& keyCode, int& shift) { PictureVolumeButton_KeyDown(keyCode, shift); };
  SpeedKnob->onKeyDown = [this](int& keyCode, int& shift) { PictureSpeedButton_KeyDown(keyCode, shift); };
  PitchKnob->onKeyDown = [this](int& keyCode, int& shift) { PicturePitchButton_KeyDown(keyCode, shift); };
  VolumeKnob->onDblClick = [this] { PictureVolumeButton_DblClick(); };
  SpeedKnob->onDblClick = [this] { PictureSpeedButton_DblClick(); };
  PitchKnob->onDblClick = [this] { PicturePitchButton_DblClick(); };
  VolumeKnob->onDragged = [this] {
    CurrentVolume = VolumeFromKnob();
    applyVolumeToEngine(CurrentVolume);
    if (VoiceInfo* voice = selectedVoiceRecord()) voice->Volume = CurrentVolume;
  };
  SpeedKnob->onDragged = [this] {
    CurrentSpeed = SpeedFromKnob();
    applySpeedToEngine(CurrentSpeed);
    if (VoiceInfo* voice = selectedVoiceRecord()) voice->Speed = CurrentSpeed;
  };
  PitchKnob->onDragged = [this] {
    CurrentPitch = PitchFromKnob();
    applyPitchToEngine(CurrentPitch);
    if (VoiceInfo* voice = selectedVoiceRecord()) voice->Pitch = CurrentPitch;
  };
  VolumeKnob->restingCaption = [] { return MultiLang::TranslateText("Volume"); };
  SpeedKnob->restingCaption = [] { return MultiLang::TranslateText("Speed"); };
  PitchKnob->restingCaption = [] { return MultiLang::TranslateText("Pitch"); };

  onClick(menuSAPI4, [this] { menuSAPI4_Click(); });
  onClick(menuSAPI5, [this] { menuSAPI5_Click(); });
  onClick(menuVerbose, [this] { menuVerbose_Click(); });
  onClick(menuConfigureVoicesIndependently, [this] { menuConfigureVoicesIndependently_Click(); });
  onClick(menuAutoSelectAudioFormat, [this] { menuAutoSelectAudioFormat_Click(); });
  onClick(menuOnVoiceSelectSpeakCountryToo, [this] { menuOnVoiceSelectSpeakCountryToo_Click(); });
  onClick(menuCustomizeVoiceInQuotedText, [this] { menuCustomizeVoiceInQuotedText_Click(); });
}

void Form1::buildQuickSelectMenus() {
  // The language menus come first in the pop-up, before the entries other parts add.
  QMenu* popup = MenuQuickVoiceSelect->submenu();
  QAction* firstOther = popup->actions().isEmpty() ? nullptr : popup->actions().first();
  for (int menu = 0; menu < voices::kLanguageMenuCount; ++menu) {
    const voices::LanguageMenu& language = voices::kLanguageMenus[size_t(menu)];
    auto& item = add<forms::MenuItem>(language.menuName, -1, MenuQuickVoiceSelect);
    item.setCaption(language.caption);
    item.setVisible(false);
    popup->insertAction(firstOther, item.action());
    LanguageMenus.push_back(&item);
    auto& first = add<forms::MenuItem>(language.arrayName, 0, &item);
    first.onClick = [this, menu] { QuickVoiceItem_Click(menu, 0); };
  }
}

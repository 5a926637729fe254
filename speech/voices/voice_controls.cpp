// The voice controls' events and the option menus of the voices, hooked to their handlers, and
// the quick voice-select menus made in the editor's pop-up menu.
#include <forms/controls.h>
#include <forms/form.h>
#include <forms/widget_events.h>

#include <QEvent>
#include <QMenu>

#include "support/multi_lang.h"
#include "voices/knob.h"
#include "voices/quick_select.h"
#include "voices/voice_engines.h"

void VoiceEngines::wireControls() {
  view_.voiceBox().onClick = [this] { ComboVoci_Click(); };
  view_.audioOutputBox().onClick = [this] { ComboAudioOutput_Click(); };
  view_.audioFormatBox().onClick = [this] { ComboAudioFormat_Click(); };
  // Double-clicks on the flag image reach their handler through an event watcher on the widget,
  // not through a callback field.
  new forms::WidgetEventWatcher(view_.voiceFlag().widget(), QEvent::MouseButtonDblClick,
                                [this] { ImageBandiera_DblClick(); });

  voices::Knob& volume = view_.slider(VoiceSlider::Volume);
  voices::Knob& speed = view_.slider(VoiceSlider::Speed);
  voices::Knob& pitch = view_.slider(VoiceSlider::Pitch);
  volume.onKeyDown = [this](int& keyCode, int& shift) { PictureVolumeButton_KeyDown(keyCode, shift); };
  speed.onKeyDown = [this](int& keyCode, int& shift) { PictureSpeedButton_KeyDown(keyCode, shift); };
  pitch.onKeyDown = [this](int& keyCode, int& shift) { PicturePitchButton_KeyDown(keyCode, shift); };
  volume.onDblClick = [this] { PictureVolumeButton_DblClick(); };
  speed.onDblClick = [this] { PictureSpeedButton_DblClick(); };
  pitch.onDblClick = [this] { PicturePitchButton_DblClick(); };
  // Each drag reads the knob into the current value and applies it to the engine. The value is
  // also stored in the selected voice's record, so that voice keeps its own setting; when no voice
  // is selected, only the current value and the engine change.
  volume.onDragged = [this] {
    vars_.CurrentVolume = VolumeFromKnob();
    applyVolumeToEngine(vars_.CurrentVolume);
    if (VoiceInfo* voice = selectedVoiceRecord()) voice->Volume = vars_.CurrentVolume;
  };
  speed.onDragged = [this] {
    vars_.CurrentSpeed = SpeedFromKnob();
    applySpeedToEngine(vars_.CurrentSpeed);
    if (VoiceInfo* voice = selectedVoiceRecord()) voice->Speed = vars_.CurrentSpeed;
  };
  pitch.onDragged = [this] {
    vars_.CurrentPitch = PitchFromKnob();
    applyPitchToEngine(vars_.CurrentPitch);
    if (VoiceInfo* voice = selectedVoiceRecord()) voice->Pitch = vars_.CurrentPitch;
  };
  // The captions are translated each time they are asked for, so they follow the language in
  // effect at that moment.
  volume.restingCaption = [] { return MultiLang::TranslateText("Volume"); };
  speed.restingCaption = [] { return MultiLang::TranslateText("Speed"); };
  pitch.restingCaption = [] { return MultiLang::TranslateText("Pitch"); };

  // A menu the view does not provide, which gives nullptr, gets no handler.
  const auto onClick = [this](VoiceMenu which, std::function<void()> handler) {
    if (forms::MenuItem* item = view_.voiceMenu(which)) item->onClick = std::move(handler);
  };
  onClick(VoiceMenu::OlderEngine, [this] { menuSAPI4_Click(); });
  onClick(VoiceMenu::MainEngine, [this] { menuSAPI5_Click(); });
  onClick(VoiceMenu::Verbose, [this] { menuVerbose_Click(); });
  onClick(VoiceMenu::ConfigureIndependently, [this] { menuConfigureVoicesIndependently_Click(); });
  onClick(VoiceMenu::AutoSelectFormat, [this] { menuAutoSelectAudioFormat_Click(); });
  onClick(VoiceMenu::SpeakCountryToo, [this] { menuOnVoiceSelectSpeakCountryToo_Click(); });
  onClick(VoiceMenu::QuotedTextVoice, [this] { menuCustomizeVoiceInQuotedText_Click(); });

  buildQuickSelectMenus();
}

void VoiceEngines::buildQuickSelectMenus() {
  // The language menus come first in the pop-up, before the entries other parts add.
  forms::Form& window = view_.voiceWindow();
  forms::MenuItem* quickSelect = view_.voiceMenu(VoiceMenu::QuickSelect);
  QMenu* popup = quickSelect->submenu();
  // The first existing action is found once, before the loop. Inserting every language menu before
  // it keeps the languages in table order, ahead of entries added by other parts. With an empty
  // pop-up it is nullptr, and insertAction then appends.
  QAction* firstOther = popup->actions().isEmpty() ? nullptr : popup->actions().first();
  for (int menu = 0; menu < voices::kLanguageMenuCount; ++menu) {
    const voices::LanguageMenu& language = voices::kLanguageMenus[size_t(menu)];
    auto& item = window.add<forms::MenuItem>(language.menuName, -1, quickSelect);
    item.setCaption(language.caption);
    // Each language menu starts hidden; filling the menus decides which ones show.
    item.setVisible(false);
    popup->insertAction(firstOther, item.action());
    // Pushed in loop order, so a menu's position in languageMenus_ equals its language number.
    languageMenus_.push_back(&item);
    auto& first = window.add<forms::MenuItem>(language.arrayName, 0, &item);
    // Item 0 is made here with its handler bound to its menu number; the rebuild test shows each
    // menu keeps this single item when the table is empty.
    first.onClick = [this, menu] { QuickVoiceItem_Click(menu, 0); };
  }
}

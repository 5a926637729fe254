// The render's commands and the option menus that shape it.
#include "shell/render_menus.h"

#include "controller/render_names.h"
#include "shell/form1.h"

namespace {

// Checks `chosen` alone in its group; nothing changes when it is already checked.
void checkAlone(forms::MenuItem* chosen, std::initializer_list<forms::MenuItem*> group) {
  // Returning early keeps a click on the checked item from unchecking the whole group, so one MP3
  // quality stays checked.
  if (chosen->checked()) return;
  for (forms::MenuItem* item : group) item->setChecked(item == chosen);
}

// Checking one announcement order unchecks the other; clicking a checked one turns both off.
void toggleAgainst(forms::MenuItem* clicked, forms::MenuItem* other) {
  // Example: with "title and number" checked, a click on "number and title" checks it and clears
  // the other. A second click on it leaves both clear.
  if (clicked->checked()) {
    clicked->setChecked(false);
    return;
  }
  clicked->setChecked(true);
  other->setChecked(false);
}

}  // namespace

void RenderMenus::menuSaveAudioFileAs_Click() {
  // No kick: the next regular tick starts the render.
  window_.Speech->render(window_.controls().Text1->text(), RenderTarget{}, renderOptionsFromMenus());
}

void RenderMenus::AbortSaveToFile() {
  window_.Speech->abortRender();
}

// Reads every mark at the moment of the call. For example, with "&10 min" checked, splitting is
// true because entry 0 ("No split") is clear, and splitSize is whatever menuSplitSize_Click
// stored. With either announcement order checked, announceParts is true, but numberBeforeTitle is
// true only for "number and volume title".
RenderOptions RenderMenus::renderOptionsFromMenus() const {
  RenderOptions options;
  options.splitting =
      !window_.controls().menuSplitSize.empty() && !window_.controls().menuSplitSize[0]->checked();
  options.splitSize = SplitSize;
  options.announceParts = window_.controls().menuSpeakVolumeNumberAndVolumeTitle->checked() ||
                          window_.controls().menuSpeakVolumeTitleAndVolumeNumber->checked();
  options.numberBeforeTitle = window_.controls().menuSpeakVolumeNumberAndVolumeTitle->checked();
  options.initialAndFinalSilence = window_.controls().menuAddInitialAndFinalSilence->checked();
  options.maxVolume = window_.controls().menuAlwaysSaveAudioWithMaxVolume->checked();
  options.voicesIndependent = window_.controls().menuConfigureVoicesIndependently->checked();
  options.removeLineBreaks = window_.controls().menuAutoFormat->checked();
  options.removeLineBreaksHard = window_.controls().menuAutoFormatHard->checked();
  // Without auto-apply, the conversion table stays at the RenderOptions default.
  if (window_.controls().menuAutoApplyConversionsTable->checked())
    options.conversionTable = window_.textCleanup().chosenConversionTable();
  // If no quality item is checked, mp3Quality keeps its default. checkAlone never leaves the group
  // empty once one item is checked, as "&Balanced" is from the start.
  if (window_.controls().menuOptimizeSize->checked())
    options.mp3Quality = Mp3Quality::OptimizeSize;
  else if (window_.controls().menuBalanced->checked())
    options.mp3Quality = Mp3Quality::Balanced;
  else if (window_.controls().menuOptimizeQuality->checked())
    options.mp3Quality = Mp3Quality::OptimizeQuality;
  options.idlePriority = window_.controls().menuRunWithIdlePriority->checked();
  return options;
}

// Must run after buildMenuBar has filled controls(), or the pointers and menuSplitSize are empty.
// The lambdas hold this, so RenderMenus must outlive the items.
void RenderMenus::wire() {
  window_.controls().menuSaveAudioFileAs->onClick = [this] { menuSaveAudioFileAs_Click(); };
  // Each split item's lambda captures its own position, which arrives as Index.
  for (size_t i = 0; i < window_.controls().menuSplitSize.size(); ++i)
    window_.controls().menuSplitSize[i]->onClick = [this, i] { menuSplitSize_Click(int(i)); };
  window_.controls().menuAddInitialAndFinalSilence->onClick = [this] {
    menuAddInitialAndFinalSilence_Click();
  };
  window_.controls().menuSpeakVolumeTitleAndVolumeNumber->onClick = [this] {
    menuSpeakVolumeTitleAndVolumeNumber_Click();
  };
  window_.controls().menuSpeakVolumeNumberAndVolumeTitle->onClick = [this] {
    menuSpeakVolumeNumberAndVolumeTitle_Click();
  };
  window_.controls().menuAlwaysSaveAudioWithMaxVolume->onClick = [this] {
    menuAlwaysSaveAudioWithMaxVolume_Click();
  };
  window_.controls().menuTAGValidityOnlyForCurrentLine->onClick = [this] {
    menuTAGValidityOnlyForCurrentLine_Click();
  };
  window_.controls().menuOptimizeSize->onClick = [this] { menuOptimizeSize_Click(); };
  window_.controls().menuBalanced->onClick = [this] { menuBalanced_Click(); };
  window_.controls().menuOptimizeQuality->onClick = [this] { menuOptimizeQuality_Click(); };
}

// splitSizeForChoice supplies the size for the choice. An unknown choice or an index beyond the
// items leaves the marks and SplitSize as they were. Otherwise only the clicked item ends up
// checked, even when it already was.
void RenderMenus::menuSplitSize_Click(int Index) {
  int32_t size = 0;
  if (!RenderNames::splitSizeForChoice(Index, size) ||
      size_t(Index) >= window_.controls().menuSplitSize.size())
    return;
  for (size_t i = 0; i < window_.controls().menuSplitSize.size(); ++i)
    window_.controls().menuSplitSize[i]->setChecked(int(i) == Index);
  SplitSize = size;
}

void RenderMenus::menuAddInitialAndFinalSilence_Click() {
  window_.controls().menuAddInitialAndFinalSilence->setChecked(
      !window_.controls().menuAddInitialAndFinalSilence->checked());
}

void RenderMenus::menuSpeakVolumeTitleAndVolumeNumber_Click() {
  toggleAgainst(window_.controls().menuSpeakVolumeTitleAndVolumeNumber,
                window_.controls().menuSpeakVolumeNumberAndVolumeTitle);
}

void RenderMenus::menuSpeakVolumeNumberAndVolumeTitle_Click() {
  toggleAgainst(window_.controls().menuSpeakVolumeNumberAndVolumeTitle,
                window_.controls().menuSpeakVolumeTitleAndVolumeNumber);
}

// Maximum volume and independently configured voices exclude each other: checking maximum volume
// clears the other. Clicks on the other item are not handled here.
void RenderMenus::menuAlwaysSaveAudioWithMaxVolume_Click() {
  toggleAgainst(window_.controls().menuAlwaysSaveAudioWithMaxVolume,
                window_.controls().menuConfigureVoicesIndependently);
}

// Unlike the other options, which are read when a render starts, this one is handed to Speech at
// once.
void RenderMenus::menuTAGValidityOnlyForCurrentLine_Click() {
  const bool on = !window_.controls().menuTAGValidityOnlyForCurrentLine->checked();
  window_.controls().menuTAGValidityOnlyForCurrentLine->setChecked(on);
  window_.Speech->setTagsForCurrentLineOnly(on);
}

// The three quality items form one group, passed in the same order by each handler.
void RenderMenus::menuOptimizeSize_Click() {
  checkAlone(window_.controls().menuOptimizeSize,
             {window_.controls().menuOptimizeSize, window_.controls().menuBalanced,
              window_.controls().menuOptimizeQuality});
}

void RenderMenus::menuBalanced_Click() {
  checkAlone(window_.controls().menuBalanced,
             {window_.controls().menuOptimizeSize, window_.controls().menuBalanced,
              window_.controls().menuOptimizeQuality});
}

void RenderMenus::menuOptimizeQuality_Click() {
  checkAlone(window_.controls().menuOptimizeQuality,
             {window_.controls().menuOptimizeSize, window_.controls().menuBalanced,
              window_.controls().menuOptimizeQuality});
}

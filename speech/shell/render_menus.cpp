// The render's commands and the option menus that shape it.
#include "shell/render_menus.h"

#include "controller/render_names.h"
#include "shell/form1.h"

namespace {

// Checks `chosen` alone in its group; nothing changes when it is already checked.
void checkAlone(forms::MenuItem* chosen, std::initializer_list<forms::MenuItem*> group) {
  if (chosen->checked()) return;
  for (forms::MenuItem* item : group) item->setChecked(item == chosen);
}

// Checking one announcement order unchecks the other; clicking a checked one turns both off.
void toggleAgainst(forms::MenuItem* clicked, forms::MenuItem* other) {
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
  window_.Speech->render(window_.Text1->text(), RenderTarget{}, renderOptionsFromMenus());
}

void RenderMenus::AbortSaveToFile() {
  window_.Speech->abortRender();
}

RenderOptions RenderMenus::renderOptionsFromMenus() const {
  RenderOptions options;
  options.splitting = !window_.menuSplitSize.empty() && !window_.menuSplitSize[0]->checked();
  options.splitSize = SplitSize;
  options.announceParts = window_.menuSpeakVolumeNumberAndVolumeTitle->checked() ||
                          window_.menuSpeakVolumeTitleAndVolumeNumber->checked();
  options.numberBeforeTitle = window_.menuSpeakVolumeNumberAndVolumeTitle->checked();
  options.initialAndFinalSilence = window_.menuAddInitialAndFinalSilence->checked();
  options.maxVolume = window_.menuAlwaysSaveAudioWithMaxVolume->checked();
  options.voicesIndependent = window_.menuConfigureVoicesIndependently->checked();
  options.removeLineBreaks = window_.menuAutoFormat->checked();
  options.removeLineBreaksHard = window_.menuAutoFormatHard->checked();
  if (window_.menuAutoApplyConversionsTable->checked())
    options.conversionTable = window_.textCleanup().chosenConversionTable();
  if (window_.menuOptimizeSize->checked())
    options.mp3Quality = Mp3Quality::OptimizeSize;
  else if (window_.menuBalanced->checked())
    options.mp3Quality = Mp3Quality::Balanced;
  else if (window_.menuOptimizeQuality->checked())
    options.mp3Quality = Mp3Quality::OptimizeQuality;
  options.idlePriority = window_.menuRunWithIdlePriority->checked();
  return options;
}

void RenderMenus::wire() {
  window_.menuSaveAudioFileAs->onClick = [this] { menuSaveAudioFileAs_Click(); };
  for (size_t i = 0; i < window_.menuSplitSize.size(); ++i)
    window_.menuSplitSize[i]->onClick = [this, i] { menuSplitSize_Click(int(i)); };
  window_.menuAddInitialAndFinalSilence->onClick = [this] { menuAddInitialAndFinalSilence_Click(); };
  window_.menuSpeakVolumeTitleAndVolumeNumber->onClick = [this] {
    menuSpeakVolumeTitleAndVolumeNumber_Click();
  };
  window_.menuSpeakVolumeNumberAndVolumeTitle->onClick = [this] {
    menuSpeakVolumeNumberAndVolumeTitle_Click();
  };
  window_.menuAlwaysSaveAudioWithMaxVolume->onClick = [this] { menuAlwaysSaveAudioWithMaxVolume_Click(); };
  window_.menuTAGValidityOnlyForCurrentLine->onClick = [this] { menuTAGValidityOnlyForCurrentLine_Click(); };
  window_.menuOptimizeSize->onClick = [this] { menuOptimizeSize_Click(); };
  window_.menuBalanced->onClick = [this] { menuBalanced_Click(); };
  window_.menuOptimizeQuality->onClick = [this] { menuOptimizeQuality_Click(); };
}

void RenderMenus::menuSplitSize_Click(int Index) {
  int32_t size = 0;
  if (!RenderNames::splitSizeForChoice(Index, size) || size_t(Index) >= window_.menuSplitSize.size()) return;
  for (size_t i = 0; i < window_.menuSplitSize.size(); ++i)
    window_.menuSplitSize[i]->setChecked(int(i) == Index);
  SplitSize = size;
}

void RenderMenus::menuAddInitialAndFinalSilence_Click() {
  window_.menuAddInitialAndFinalSilence->setChecked(!window_.menuAddInitialAndFinalSilence->checked());
}

void RenderMenus::menuSpeakVolumeTitleAndVolumeNumber_Click() {
  toggleAgainst(window_.menuSpeakVolumeTitleAndVolumeNumber, window_.menuSpeakVolumeNumberAndVolumeTitle);
}

void RenderMenus::menuSpeakVolumeNumberAndVolumeTitle_Click() {
  toggleAgainst(window_.menuSpeakVolumeNumberAndVolumeTitle, window_.menuSpeakVolumeTitleAndVolumeNumber);
}

void RenderMenus::menuAlwaysSaveAudioWithMaxVolume_Click() {
  toggleAgainst(window_.menuAlwaysSaveAudioWithMaxVolume, window_.menuConfigureVoicesIndependently);
}

void RenderMenus::menuTAGValidityOnlyForCurrentLine_Click() {
  const bool on = !window_.menuTAGValidityOnlyForCurrentLine->checked();
  window_.menuTAGValidityOnlyForCurrentLine->setChecked(on);
  window_.Speech->setTagsForCurrentLineOnly(on);
}

void RenderMenus::menuOptimizeSize_Click() {
  checkAlone(window_.menuOptimizeSize,
             {window_.menuOptimizeSize, window_.menuBalanced, window_.menuOptimizeQuality});
}

void RenderMenus::menuBalanced_Click() {
  checkAlone(window_.menuBalanced,
             {window_.menuOptimizeSize, window_.menuBalanced, window_.menuOptimizeQuality});
}

void RenderMenus::menuOptimizeQuality_Click() {
  checkAlone(window_.menuOptimizeQuality,
             {window_.menuOptimizeSize, window_.menuBalanced, window_.menuOptimizeQuality});
}

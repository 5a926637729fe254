// The option menus that shape a render: split size, silences, announcements, maximum volume,
// tags per line and the MP3 quality. Each only keeps its check marks; renderOptionsFromMenus()
// turns them into the values a render starts from.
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

RenderOptions Form1::renderOptionsFromMenus() const {
  RenderOptions options;
  options.splitting = !menuSplitSize.empty() && !menuSplitSize[0]->checked();
  options.splitSize = SplitSize;
  options.announceParts =
      menuSpeakVolumeNumberAndVolumeTitle->checked() || menuSpeakVolumeTitleAndVolumeNumber->checked();
  options.numberBeforeTitle = menuSpeakVolumeNumberAndVolumeTitle->checked();
  options.initialAndFinalSilence = menuAddInitialAndFinalSilence->checked();
  options.maxVolume = menuAlwaysSaveAudioWithMaxVolume->checked();
  options.voicesIndependent = menuConfigureVoicesIndependently->checked();
  options.removeLineBreaks = menuAutoFormat->checked();
  options.removeLineBreaksHard = menuAutoFormatHard->checked();
  if (menuAutoApplyConversionsTable->checked()) options.conversionTable = chosenConversionTable();
  if (menuOptimizeSize->checked())
    options.mp3Quality = Mp3Quality::OptimizeSize;
  else if (menuBalanced->checked())
    options.mp3Quality = Mp3Quality::Balanced;
  else if (menuOptimizeQuality->checked())
    options.mp3Quality = Mp3Quality::OptimizeQuality;
  options.idlePriority = menuRunWithIdlePriority->checked();
  return options;
}

void Form1::wireRenderMenus() {
  menuSaveAudioFileAs->onClick = [this] { menuSaveAudioFileAs_Click(); };
  for (size_t i = 0; i < menuSplitSize.size(); ++i)
    menuSplitSize[i]->onClick = [this, i] { menuSplitSize_Click(int(i)); };
  menuAddInitialAndFinalSilence->onClick = [this] { menuAddInitialAndFinalSilence_Click(); };
  menuSpeakVolumeTitleAndVolumeNumber->onClick = [this] { menuSpeakVolumeTitleAndVolumeNumber_Click(); };
  menuSpeakVolumeNumberAndVolumeTitle->onClick = [this] { menuSpeakVolumeNumberAndVolumeTitle_Click(); };
  menuAlwaysSaveAudioWithMaxVolume->onClick = [this] { menuAlwaysSaveAudioWithMaxVolume_Click(); };
  menuTAGValidityOnlyForCurrentLine->onClick = [this] { menuTAGValidityOnlyForCurrentLine_Click(); };
  menuOptimizeSize->onClick = [this] { menuOptimizeSize_Click(); };
  menuBalanced->onClick = [this] { menuBalanced_Click(); };
  menuOptimizeQuality->onClick = [this] { menuOptimizeQuality_Click(); };
}

void Form1::menuSplitSize_Click(int Index) {
  int32_t size = 0;
  if (!RenderNames::splitSizeForChoice(Index, size) || size_t(Index) >= menuSplitSize.size()) return;
  for (size_t i = 0; i < menuSplitSize.size(); ++i) menuSplitSize[i]->setChecked(int(i) == Index);
  SplitSize = size;
}

void Form1::menuAddInitialAndFinalSilence_Click() {
  menuAddInitialAndFinalSilence->setChecked(!menuAddInitialAndFinalSilence->checked());
}

void Form1::menuSpeakVolumeTitleAndVolumeNumber_Click() {
  toggleAgainst(menuSpeakVolumeTitleAndVolumeNumber, menuSpeakVolumeNumberAndVolumeTitle);
}

void Form1::menuSpeakVolumeNumberAndVolumeTitle_Click() {
  toggleAgainst(menuSpeakVolumeNumberAndVolumeTitle, menuSpeakVolumeTitleAndVolumeNumber);
}

void Form1::menuAlwaysSaveAudioWithMaxVolume_Click() {
  toggleAgainst(menuAlwaysSaveAudioWithMaxVolume, menuConfigureVoicesIndependently);
}

void Form1::menuTAGValidityOnlyForCurrentLine_Click() {
  const bool on = !menuTAGValidityOnlyForCurrentLine->checked();
  menuTAGValidityOnlyForCurrentLine->setChecked(on);
  Speech->setTagsForCurrentLineOnly(on);
}

void Form1::menuOptimizeSize_Click() {
  checkAlone(menuOptimizeSize, {menuOptimizeSize, menuBalanced, menuOptimizeQuality});
}

void Form1::menuBalanced_Click() {
  checkAlone(menuBalanced, {menuOptimizeSize, menuBalanced, menuOptimizeQuality});
}

void Form1::menuOptimizeQuality_Click() {
  checkAlone(menuOptimizeQuality, {menuOptimizeSize, menuBalanced, menuOptimizeQuality});
}

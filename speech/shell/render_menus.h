// The render's commands and the option menus that shape it: File > Save wav or mp3 as, the progress
// window's Abort, and the split size, silences, announcements, maximum volume, tags per line and
// MP3 quality. The menus only keep their check marks (and the split size its characters);
// renderOptionsFromMenus() turns them into the values a render starts from. UI thread only.
#pragma once

#include <cstdint>

#include "controller/render_options.h"

class Form1;

class RenderMenus {
 public:
  explicit RenderMenus(Form1& window) : window_(window) {}
  RenderMenus(const RenderMenus&) = delete;
  RenderMenus& operator=(const RenderMenus&) = delete;

  // Hooks the handlers below to their menu items.
  void wire();

  // Renders the editor's text to a file the user names (idle only).
  void menuSaveAudioFileAs_Click();
  // The next render step ends the render, keeping what it has.
  void AbortSaveToFile();

  void menuSplitSize_Click(int Index);
  void menuAddInitialAndFinalSilence_Click();
  void menuSpeakVolumeTitleAndVolumeNumber_Click();
  void menuSpeakVolumeNumberAndVolumeTitle_Click();
  void menuAlwaysSaveAudioWithMaxVolume_Click();
  void menuTAGValidityOnlyForCurrentLine_Click();
  void menuOptimizeSize_Click();
  void menuBalanced_Click();
  void menuOptimizeQuality_Click();

  // The values a render starts from, as the option menus stand now.
  RenderOptions renderOptionsFromMenus() const;
  int32_t SplitSize = 0;  // characters per part of the checked split choice; 0 renders one file

 private:
  Form1& window_;
};

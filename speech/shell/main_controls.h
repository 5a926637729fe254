// The main window's control pointers: the editor, the timer, the status line, the speak and option
// controls, the voice boxes and the menu bar. The window makes them at start-up (buildControls,
// buildMenuBar, buildVoiceControls) and owns the controls; until then each is null.
#pragma once

#include <forms/form.h>

#include <vector>

#include "editor/text_control.h"

struct MainControls {
  // ---- Controls ----------------------------------------------------------------------------
  Text* Text1 = nullptr;  // the editor; its place on the form is the catalogue entry "Text1"
  forms::Timer* TimerSpeech = nullptr;
  forms::Label* StatusBar[3] = {};
  forms::PictureBox* ImagePuntoSpento = nullptr;
  forms::PictureBox* ImagePuntoVerde = nullptr;
  forms::PictureBox* ImagePuntoRosso = nullptr;
  forms::Frame* FrameSpeech = nullptr;
  forms::Frame* FrameSpeechSub = nullptr;
  forms::CommandButton* SpeakButton = nullptr;
  forms::CommandButton* CommandPauseResume = nullptr;
  forms::CommandButton* CommandSpeakFromThisLine = nullptr;
  forms::Frame* FrameCommandEx = nullptr;
  forms::Frame* FrameCommandExSub = nullptr;
  forms::CommandButton* CommandSpeakPrevLine = nullptr;
  forms::CommandButton* CommandSpeakCurrentLine = nullptr;
  forms::CommandButton* CommandSpeakNextLine = nullptr;
  forms::Frame* FrameOptions = nullptr;
  forms::CheckBox* CheckTracking = nullptr;
  forms::CheckBox* CheckSpeechLineOnPressEnter = nullptr;
  forms::CheckBox* CheckIA = nullptr;
  forms::CheckBox* CheckGetClipboard = nullptr;
  // The font choice; the shell's option handlers act on its two lists.
  forms::Frame* FrameFont = nullptr;
  forms::Frame* FrameFontSelect = nullptr;
  forms::ComboBox* ComboFonts = nullptr;
  forms::Frame* FrameSubComboFontSize = nullptr;
  forms::ComboBox* ComboFontSize = nullptr;

  // ---- Menus -------------------------------------------------------------------------------
  // The menu bar (built by buildMenuBar in this order). Control arrays: menuSplitSize (0 to 5) below;
  // menuMultiLanguageFiles, menuAIItem and menuConversionsTableItem, found by name (filled at start-up).
  // File
  forms::MenuItem *menuFile = nullptr, *menuNew = nullptr, *menuOpen = nullptr, *menuAppend = nullptr,
                  *menuBatchConversion = nullptr, *menuSaveTextFile = nullptr, *menuSaveTextFileAs = nullptr,
                  *menuSaveAudioFileAs = nullptr, *menuExit = nullptr;
  // Edit
  forms::MenuItem *menuEdit = nullptr, *menuSelectAll2 = nullptr, *menuCut2 = nullptr, *menuCopy2 = nullptr,
                  *menuPaste2 = nullptr, *menuDelete2 = nullptr, *menuFind = nullptr, *menuReplace = nullptr,
                  *menuApplyConversionsTable = nullptr, *menuRemoveNewLine = nullptr,
                  *menuRemoveNewLineHard = nullptr, *menuWordWrap = nullptr;
  // Options
  forms::MenuItem *menuOptions = nullptr, *menuRunWithIdlePriority = nullptr, *menuAutoLoad = nullptr,
                  *menuConfigureVoicesIndependently = nullptr, *menuCustomizeVoiceInQuotedText = nullptr,
                  *menuTAGValidityOnlyForCurrentLine = nullptr, *menuAlwaysSaveAudioWithMaxVolume = nullptr,
                  *menuASROptions = nullptr, *menuSAPI4 = nullptr, *menuSAPI5 = nullptr;
  // Options > Audio Book creation
  forms::MenuItem *menuAudioBookOptions = nullptr, *menuSplitWavOrMp3 = nullptr,
                  *menuAddInitialAndFinalSilence = nullptr, *menuSpeakVolumeTitleAndVolumeNumber = nullptr,
                  *menuSpeakVolumeNumberAndVolumeTitle = nullptr, *menuAutoApplyConversionsTable = nullptr,
                  *menuAutoFormat = nullptr, *menuAutoFormatHard = nullptr;
  // Options > Accessibility options
  forms::MenuItem *menuAccessibilityOptions = nullptr, *menuVerbose = nullptr,
                  *menuExplorerIntegration = nullptr, *menuKeyboardEditMode = nullptr,
                  *menuOnVoiceSelectSpeakCountryToo = nullptr;
  // Options, continued
  forms::MenuItem *menuSelectConversionsTable = nullptr, *menuSelectAI = nullptr,
                  *menuLanguageSelection = nullptr, *menuMp3Format = nullptr, *menuOptimizeSize = nullptr,
                  *menuBalanced = nullptr, *menuOptimizeQuality = nullptr,
                  *menuAutoSelectAudioFormat = nullptr, *menuSaveSettings = nullptr;
  // Help
  forms::MenuItem *menuAbout = nullptr, *menuShortcutKeys = nullptr, *menuDonations = nullptr,
                  *menuAboutOrabel = nullptr;
  std::vector<forms::MenuItem*> menuSplitSize;
  forms::MenuItem* MenuQuickVoiceSelect = nullptr;  // the editor's context menu, hidden from the bar
  forms::MenuItem* menuSpeakSelected = nullptr;
  forms::MenuItem* menuSpeakFromHere = nullptr;

  // ---- The voice controls (their events are the voices' own) ---------------------------------
  // The voice box and the language flag, the output device and format boxes (in FrameVoice).
  forms::Frame* FrameVoice = nullptr;
  forms::Frame* FrameSubVoiceSelect = nullptr;
  forms::ComboBox* ComboVoci = nullptr;  // one entry per voice of the table, in table order
  forms::PictureBox* ImageBandiera = nullptr;
  std::vector<forms::PictureBox*> ImageBanner;  // the 19 hidden flag pictures
  forms::Frame* FrameAudioOutput = nullptr;
  forms::ComboBox* ComboAudioOutput = nullptr;  // entry k is the main voice's audio output k
  forms::Frame* FrameAudioFormats = nullptr;
  forms::ComboBox* ComboAudioFormat = nullptr;  // entry i is format type i + 4; item data the type
};

// The editor's own context menu (MenuQuickVoiceSelect, shown in place of the edit box's menu).
// The voice submenus by language come first (the voices code fills them); this object adds and
// handles the rest: special tags, custom tags from the program folder, keyword lines and sample
// scripts, and the clipboard commands, whose Edit menu twins click the same items.
#pragma once

#include <forms/controls.h>

#include <QString>

class Form1;

class EditorContextMenu {
 public:
  explicit EditorContextMenu(Form1& window) : window_(window) {}

  // Makes the items under MenuQuickVoiceSelect (with the window's two speak items) and hooks them.
  void build();
  // Custom tags from CustomTAG.TXT of the program folder (start-up calls it once).
  void LoadCustomTags();
  // The clipboard commands, of these items and their Edit menu twins.
  void menuCut_Click();
  void menuCopy_Click();
  void menuPaste_Click();
  void menuDelete_Click();
  void menuSelectAll_Click();

  forms::MenuItem* menuInsertSpecialTAG = nullptr;
  forms::MenuItem* menuSilenceTAG = nullptr;
  forms::MenuItem* menuVolumeTAG = nullptr;
  forms::MenuItem* menuSpeedTAG = nullptr;
  forms::MenuItem* menuPitchTAG = nullptr;
  forms::MenuItem* menuSpellTAG = nullptr;
  forms::MenuItem* menuEmphasizeTAG = nullptr;
  forms::MenuItem* menuInsertCustomTAG = nullptr;
  forms::MenuItem* menuInsertKEYWORD = nullptr;
  forms::MenuItem* menuOpenSelectedFile = nullptr;
  forms::MenuItem* menuSpeechSelectedFile = nullptr;
  forms::MenuItem* menuPlaySoundFile = nullptr;
  forms::MenuItem* menuSTOPSpeak = nullptr;
  forms::MenuItem* menuWait = nullptr;
  forms::MenuItem* menuCloseOrabel = nullptr;
  forms::MenuItem* menuBreakFile = nullptr;
  forms::MenuItem* menuRecognitionSample = nullptr;
  forms::MenuItem* menuCallRoutineSample = nullptr;
  forms::MenuItem* menuRandomSentenciesSample = nullptr;
  forms::MenuItem* menuRecognitionWithTimeoutSample = nullptr;
  forms::MenuItem* menuCut = nullptr;
  forms::MenuItem* menuCopy = nullptr;
  forms::MenuItem* menuPaste = nullptr;
  forms::MenuItem* menuDelete = nullptr;
  forms::MenuItem* menuSelectAll = nullptr;

 private:
  forms::MenuItem* item(const QString& name, const QString& caption, forms::MenuItem* parent);
  void wireHandlers();
  void buildCustomTagMenus();
  // group -1: SubMenuInsertCustomTAGItem; 0 to 9: SubMenuInsertCustomTAG<group>Item.
  void InsertCustomTag(int group, int index);

  // Special tags: the tag at the caret with its value selected.
  void insertSpecialTag(const QString& tag, const QString& value);
  // Keyword lines: the file named on a "#" line, chosen in a dialog; "" when cancelled.
  QString chooseFileToInsert(const QString& title, const QString& filter);
  void menuOpenSelectedFile_Click();
  void menuSpeechSelectedFile_Click();
  void menuPlaySoundFile_Click();

  Form1& window_;
};

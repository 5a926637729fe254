// Hooks the editing, option, key and batch commands of the shell to their menu items, lists and
// key events. Start-up builds the file-made submenus (tables, languages) and wires those itself.
#include "search_target.h"
#include "shell/form1.h"

void Form1::connectEditingCommands() {
  const std::pair<forms::MenuItem*, void (Form1::*)()> handlers[] = {
      {menuFind, &Form1::menuFind_Click},
      {menuReplace, &Form1::menuReplace_Click},
      {menuWordWrap, &Form1::menuWordWrap_Click},
      {menuAutoLoad, &Form1::menuAutoLoad_Click},
      {menuSaveSettings, &Form1::menuSaveSettings_Click},
      {menuKeyboardEditMode, &Form1::menuKeyboardEditMode_Click},
      {menuRunWithIdlePriority, &Form1::menuRunWithIdlePriority_Click},
      {menuExit, &Form1::menuExit_Click},
      {menuShortcutKeys, &Form1::menuShortcutKeys_Click},
      {menuBatchConversion, &Form1::menuBatchConversion_Click},
  };
  for (const auto& [item, handler] : handlers)
    item->onClick = [this, handler = handler] { (this->*handler)(); };
  textCleanup_.wire();
  menuSelectAll2->onClick = [this] { contextMenu_.menuSelectAll_Click(); };
  menuCut2->onClick = [this] { contextMenu_.menuCut_Click(); };
  menuCopy2->onClick = [this] { contextMenu_.menuCopy_Click(); };
  menuPaste2->onClick = [this] { contextMenu_.menuPaste_Click(); };
  menuDelete2->onClick = [this] { contextMenu_.menuDelete_Click(); };
  ComboFonts->onClick = [this] { ComboFonts_Click(); };
  ComboFontSize->onClick = [this] { ComboFontSize_Click(); };
  Text1->KeyDown = [this](int& keyCode, int& shift) { Text1_KeyDown(keyCode, shift); };
  setSearchEditor(Text1);
}

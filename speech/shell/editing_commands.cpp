// Hooks the editing, option, key and batch commands of the shell to their menu items, lists and
// key events. Start-up builds the file-made submenus (tables, languages) and wires those itself.
#include "editor/search_target.h"
#include "shell/form1.h"

void Form1::connectEditingCommands() {
  // Each row pairs a menu item with a member-function pointer, so adding a command takes one row;
  // the loop turns every row into that item's click handler.
  const std::pair<forms::MenuItem*, void (Form1::*)()> handlers[] = {
      {controls().menuFind, &Form1::menuFind_Click},
      {controls().menuReplace, &Form1::menuReplace_Click},
      {controls().menuWordWrap, &Form1::menuWordWrap_Click},
      {controls().menuAutoLoad, &Form1::menuAutoLoad_Click},
      {controls().menuSaveSettings, &Form1::menuSaveSettings_Click},
      {controls().menuKeyboardEditMode, &Form1::menuKeyboardEditMode_Click},
      {controls().menuRunWithIdlePriority, &Form1::menuRunWithIdlePriority_Click},
      {controls().menuExit, &Form1::menuExit_Click},
      {controls().menuShortcutKeys, &Form1::menuShortcutKeys_Click},
      {controls().menuBatchConversion, &Form1::menuBatchConversion_Click},
  };
  for (const auto& [item, handler] : handlers)
    item->onClick = [this, handler = handler] { (this->*handler)(); };
  textCleanup_.wire();
  // These Edit menu items call the context menu's clipboard handlers, so both menus share one
  // implementation.
  controls().menuSelectAll2->onClick = [this] { contextMenu_.menuSelectAll_Click(); };
  controls().menuCut2->onClick = [this] { contextMenu_.menuCut_Click(); };
  controls().menuCopy2->onClick = [this] { contextMenu_.menuCopy_Click(); };
  controls().menuPaste2->onClick = [this] { contextMenu_.menuPaste_Click(); };
  controls().menuDelete2->onClick = [this] { contextMenu_.menuDelete_Click(); };
  controls().ComboFonts->onClick = [this] { ComboFonts_Click(); };
  controls().ComboFontSize->onClick = [this] { ComboFontSize_Click(); };
  // Key code and shift go by reference, so changes Text1_KeyDown makes to them reach the caller of
  // the event.
  controls().Text1->KeyDown = [this](int& keyCode, int& shift) { Text1_KeyDown(keyCode, shift); };
  // Hands Text1 to the search code as the editor that Find and Replace work on.
  setSearchEditor(controls().Text1);
}

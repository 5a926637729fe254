/*
 * Keeps a menu array as a single choice: every member is unchecked before the chosen item is
 * checked. A repeated choice returns nullptr without touching the menu.
 */
#include "support/menu_choice.h"

forms::MenuItem* chooseMenuItem(forms::Form& window, const QString& arrayName, int index) {
  auto* chosen = window.find<forms::MenuItem>(arrayName, index);
  if (!chosen || chosen->checked()) return nullptr;
  for (forms::Control* item : window.controlArray(arrayName))
    static_cast<forms::MenuItem*>(item)->setChecked(false);
  chosen->setChecked(true);
  return chosen;
}

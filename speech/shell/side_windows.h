// The windows the Options and Help menus open over the main window: the Explorer integration, About
// and donations. Each is made when first shown and owned here. UI thread only.
#pragma once

#include <forms/form.h>

#include "dialogs/form_about.h"
#include "dialogs/form_donations.h"
#include "dialogs/form_shell_extensions.h"

namespace forms {
class MenuItem;
}

class SideWindows {
 public:
  explicit SideWindows(forms::Form& owner) : owner_(owner) {}
  SideWindows(const SideWindows&) = delete;
  SideWindows& operator=(const SideWindows&) = delete;

  // Hooks the three menu items to their windows.
  void wire(forms::MenuItem& explorerIntegration, forms::MenuItem& about, forms::MenuItem& donations);
  void menuExplorerIntegration_Click();
  void menuAboutOrabel_Click();
  void menuDonations_Click();
  // Shutdown: unloads the windows that may still be open (the donations window is modal).
  void unload();

 private:
  forms::Form& owner_;
  forms::FormSlot<FormShellExtensions> shellExtensionsWindow_;
  forms::FormSlot<FormAbout> aboutWindow_;
  forms::FormSlot<FormDonations> donationsWindow_;
};

/*
 * Connects three menu items to the windows they open over the main window. The Explorer
 * integration window opens without blocking, and About and donations open modally; each window
 * belongs to owner_.
 */
#include "shell/side_windows.h"

#include <forms/controls.h>

#include "support/owned_dialog.h"

void SideWindows::wire(forms::MenuItem& explorerIntegration, forms::MenuItem& about,
                       forms::MenuItem& donations) {
  // The handlers capture this, so this SideWindows must outlive the menu items that hold them.
  explorerIntegration.onClick = [this] { menuExplorerIntegration_Click(); };
  about.onClick = [this] { menuAboutOrabel_Click(); };
  donations.onClick = [this] { menuDonations_Click(); };
}

void SideWindows::menuExplorerIntegration_Click() {
  OwnedDialog::Show(shellExtensionsWindow_.get(), &owner_);
}

void SideWindows::menuAboutOrabel_Click() {
  OwnedDialog::ShowModal(aboutWindow_.get(), &owner_);
}

void SideWindows::menuDonations_Click() {
  OwnedDialog::ShowModal(donationsWindow_.get(), &owner_);
}

void SideWindows::unload() {
  aboutWindow_.unload();
  shellExtensionsWindow_.unload();
}

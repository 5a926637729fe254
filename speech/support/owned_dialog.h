// Showing a secondary window with the main window as its owner, centred on that owner.
#pragma once

namespace forms {
class Form;
}

namespace OwnedDialog {

// Not modal: returns at once.
void Show(forms::Form& dialog, forms::Form* owner);
// Modal: returns when the dialog is hidden or unloaded.
void ShowModal(forms::Form& dialog, forms::Form* owner);

}  // namespace OwnedDialog

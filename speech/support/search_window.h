// What the Find and Replace windows share: their window style and showing next to the editor.
#pragma once

namespace forms {
class Form;
}

namespace SearchWindow {

// Single fixed border, no minimise or maximise button, not in the taskbar.
void applyStyle(forms::Form& window);
// Shows the window owned by the editor's form and centred on it (each window's Load does this).
void showCentred(forms::Form& window);
// Hides the window and gives the focus back to the editor.
void hideToEditor(forms::Form& window);

}  // namespace SearchWindow

// What the Find and Replace windows share: their window style, their layout, and showing next to
// the editor with the keyboard in the search box.
#pragma once

#include <vector>

namespace forms {
class CommandButton;
class Control;
class Form;
class Label;
class TextBox;
}  // namespace forms

namespace SearchWindow {

// Single fixed border, no minimise or maximise button, not in the taskbar.
void applyStyle(forms::Form& window);

// One row of the window: a label and the field it names.
struct Row {
  forms::Label* label;
  forms::Control* field;
};

// Lays the window out for its captions in the font it is drawn with: the labels' column as wide as
// its widest caption and the fields after it, the buttons' column after the fields and as wide as
// its widest caption, the other controls as wide as theirs, and the window around all of them.
void layOut(forms::Form& window, const std::vector<Row>& rows,
            const std::vector<forms::CommandButton*>& buttons);

// Shows the window owned by the editor's form and centred on it (each window's Load does this).
void showCentred(forms::Form& window);
// Makes the window the active one with the keyboard in the search box, its text selected so that
// typing replaces it (each showing does this).
void takeKeyboard(forms::Form& window, forms::TextBox& searchBox);
// Hides the window and gives the focus back to the editor.
void hideToEditor(forms::Form& window);

}  // namespace SearchWindow

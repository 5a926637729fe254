/*
 * Helpers for the Find and Replace windows, each working through the editor that searchEditor
 * returns when there is one.
 */
#include "search_window.h"

#include <forms/form.h>

#include "search_target.h"
#include "text_control.h"

namespace SearchWindow {

void applyStyle(forms::Form& window) {
  window.setBorderStyle(forms::BorderStyle::FixedSingle);
  window.setShowInTaskbar(false);
}

void showCentred(forms::Form& window) {
  Text* editor = searchEditor();
  // With no editor, or an editor whose window is no forms::Form, the window is shown unowned and
  // is not moved.
  auto* owner = editor ? dynamic_cast<forms::Form*>(editor->window()) : nullptr;
  window.showForm(owner);
  if (owner) {
    QRect o = owner->frameGeometry();
    QRect w = window.frameGeometry();
    window.move(o.center() - QPoint(w.width() / 2, w.height() / 2));
  }
}

void hideToEditor(forms::Form& window) {
  window.hide();
  if (Text* editor = searchEditor()) editor->SetFocus();
}

}  // namespace SearchWindow

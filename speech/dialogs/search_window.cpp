/*
 * Shared helpers of the search windows: a fixed border without a taskbar entry, a layout pass,
 * showing centred on the editor's window, and moving the keyboard into the search box and back to
 * the editor. layOut works from the controls' current geometry, so it runs once they are placed:
 * it widens labels to their captions, shifts the field column and the buttons right just enough to
 * clear the widest label, gives every button the width of the widest, and grows the window to hold
 * the result.
 */
#include "dialogs/search_window.h"

#include <forms/caption_fit.h>
#include <forms/controls.h>
#include <forms/form.h>

#include <algorithm>

#include "editor/search_target.h"
#include "editor/text_control.h"

namespace SearchWindow {
namespace {

// Space between a label and its field, and between the window's edge and what it holds.
constexpr int kGap = 6;

void moveRight(forms::Control& control, int by) {
  QWidget* widget = control.widget();
  widget->move(widget->x() + by, widget->y());
}

// At least as wide as its caption needs.
void widenToCaption(forms::Control& control, int width = 0) {
  QWidget* widget = control.widget();
  widget->resize(std::max({widget->width(), forms::captionWidthNeeded(control), width}), widget->height());
}

}  // namespace

void applyStyle(forms::Form& window) {
  window.setBorderStyle(forms::BorderStyle::FixedSingle);
  window.setShowInTaskbar(false);
}

void layOut(forms::Form& window, const std::vector<Row>& rows,
            const std::vector<forms::CommandButton*>& buttons) {
  int labelsRight = 0;
  int fieldsLeft = window.size().width();
  for (const Row& row : rows) {
    row.label->setWordWrap(false);
    widenToCaption(*row.label);
    QWidget* label = row.label->widget();
    label->resize(label->width(), std::max(label->height(), label->sizeHint().height()));
    labelsRight = std::max(labelsRight, label->geometry().right());
    fieldsLeft = std::min(fieldsLeft, row.field->widget()->x());
  }
  // For example labels ending at x 80 and fields starting at 70 give 80 + 6 - 70 = 16; fields
  // already at 90 give 0, as nothing moves left.
  const int shift = std::max(0, labelsRight + kGap - fieldsLeft);
  int buttonsWidth = 0;
  for (forms::CommandButton* button : buttons)
    buttonsWidth = std::max({buttonsWidth, button->widget()->width(), forms::captionWidthNeeded(*button)});
  for (int i = 0; i < window.controlCount(); ++i) {
    forms::Control& control = window.control(i);
    if (!control.widget()) continue;
    const bool isLabel =
        std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.label == &control; });
    const bool isButton = std::find(buttons.begin(), buttons.end(), &control) != buttons.end();
    // Buttons always move; other controls move only when they sit at or right of the field column;
    // labels stay.
    if (isButton || (!isLabel && control.widget()->x() >= fieldsLeft)) moveRight(control, shift);
    // Each control is widened to its caption; buttons all take the widest button's width, so they
    // match.
    widenToCaption(control, isButton ? buttonsWidth : 0);
  }
  int right = 0;
  int bottom = 0;
  for (int i = 0; i < window.controlCount(); ++i) {
    if (const QWidget* widget = window.control(i).widget()) {
      right = std::max(right, widget->geometry().right());
      bottom = std::max(bottom, widget->geometry().bottom());
    }
  }
  // QRect's right and bottom are the last pixel inside, hence the extra 1; the window only grows,
  // never shrinks.
  window.setFixedSize(std::max(window.size().width(), right + kGap + 1),
                      std::max(window.size().height(), bottom + kGap + 1));
}

void showCentred(forms::Form& window) {
  Text* editor = searchEditor();
  // The owner is the editor's window only when that is a form; otherwise the window is shown
  // without owner and not moved.
  auto* owner = editor ? dynamic_cast<forms::Form*>(editor->window()) : nullptr;
  window.showForm(owner);
  if (owner) {
    QRect o = owner->frameGeometry();
    QRect w = window.frameGeometry();
    window.move(o.center() - QPoint(w.width() / 2, w.height() / 2));
  }
}

void takeKeyboard(forms::Form& window, forms::TextBox& searchBox) {
  window.activateWindow();
  searchBox.setFocus();
  // Selecting the old text lets typing replace it.
  searchBox.selectAll();
}

void hideToEditor(forms::Form& window) {
  // Hidden first; the editor takes the keyboard back only when one exists.
  window.hide();
  if (Text* editor = searchEditor()) {
    editor->window()->activateWindow();
    editor->SetFocus();
  }
}

}  // namespace SearchWindow

/*
 * Shows a dialog over its owner and centres it on the owner's frame; a null owner leaves the
 * position alone.
 */
#include "support/owned_dialog.h"

#include <forms/form.h>

namespace OwnedDialog {
namespace {

void centreOn(forms::Form& dialog, forms::Form* owner) {
  if (!owner) return;
  const QRect area = owner->frameGeometry();
  dialog.move(area.center() -
              QPoint(dialog.frameGeometry().width() / 2, dialog.frameGeometry().height() / 2));
}

}  // namespace

void Show(forms::Form& dialog, forms::Form* owner) {
  dialog.showForm(owner);
  centreOn(dialog, owner);
}

void ShowModal(forms::Form& dialog, forms::Form* owner) {
  // Centring comes first here, because showModal returns only after the dialog closes.
  centreOn(dialog, owner);
  dialog.showModal(owner);
}

}  // namespace OwnedDialog

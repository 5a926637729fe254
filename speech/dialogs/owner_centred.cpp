/*
 * Centres a window on its parent widget, using frame geometries so borders and title bars count on
 * both sides.
 */
#include "dialogs/owner_centred.h"

#include <QWidget>

namespace OwnerCentred {

void centre(QWidget& window) {
  QWidget* owner = window.parentWidget();
  if (!owner) return;
  const QRect o = owner->frameGeometry();
  const QRect w = window.frameGeometry();
  window.move(o.center() - QPoint(w.width() / 2, w.height() / 2));
}

}  // namespace OwnerCentred

// Secondary windows of a render open centred on the window that owns them.
#pragma once

class QWidget;

namespace OwnerCentred {

// Moves the window so that its centre is its owner's centre; a window without owner stays put.
void centre(QWidget& window);

}  // namespace OwnerCentred

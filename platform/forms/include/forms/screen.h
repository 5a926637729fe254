// The screen and the event loop as forms code sees them.
#pragma once

#include <QSize>

namespace forms {

// The primary screen in pixels (the offscreen platform reports 800 x 600) and in twips.
QSize screenPixels();
int screenWidthTwips();
int screenHeightTwips();
// Tests pretend another screen size; an empty size returns to the real one.
void setScreenPixelsForTest(QSize size);

// Handles every waiting event, then returns.
void doEvents();

}  // namespace forms

// Captions that fit their controls: a translated caption may be longer than the one a window was
// laid out for, and fonts differ from machine to machine.
#pragma once

namespace forms {

class Control;
class Form;

// The width in pixels that the control needs to show its whole caption on one line in its own
// font; 0 for a control without a caption and for a label that wraps its text.
int captionWidthNeeded(const Control& control);

// Widens each control whose caption does not fit, as far as the room to its right allows: up to
// the next control beside it, or the edge of its container.
void growToCaptions(Form& form);

}  // namespace forms

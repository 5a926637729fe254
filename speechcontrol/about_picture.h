// The pictures of the control library, drawn in code: the About window's picture and the
// toolbox bitmap a container shows for the control.
#pragma once

#include <QImage>
#include <QPixmap>

namespace mrm {

// 496 by 340: the maker's name over a sound wave and a speaking face.
QPixmap aboutPicture();
// 16 by 15 in 16 colours: a small speaker with sound waves.
QImage toolboxBitmap();

}  // namespace mrm

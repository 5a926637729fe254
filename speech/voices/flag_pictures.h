// The small flag pictures shown beside the voice box, drawn rather than shipped as images.
#pragma once

#include <QImage>
#include <QSize>

namespace voices {

// Flag 0..18 (see voiceLanguageOf for which language has which); 17 stands for every other
// language. An index out of range gives that picture too. The default size is 360 x 240 twips.
QImage flagPicture(int index, QSize size = QSize(24, 16));

}  // namespace voices

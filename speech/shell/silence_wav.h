// The program's built-in silence: a complete WAV file (PCM, mono, 8000 samples per second, 8 bits)
// of 9492 samples, about 1.19 seconds, that the script writes for a wait while rendering.
#pragma once

#include <QByteArray>

QByteArray makeSilenceWav();

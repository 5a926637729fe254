// The built-in silence sound that a WAIT line renders into an output file: a complete WAV file
// image (PCM, 8000 samples per second, 8 bits, mono, 9,492 samples, about 1.19 s).
#pragma once

#include <QByteArray>

inline constexpr int kSilenceSampleCount = 9492;
inline constexpr int kSilenceWavSize = 9538;

QByteArray BuiltInSilenceWav();

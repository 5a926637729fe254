#include "shell/silence_wav.h"

#include <QtEndian>
#include <cstdint>

namespace {

constexpr int kSampleRate = 8000;
constexpr int kSampleCount = 9492;
// The format chunk carries the extra-size field (0), as the stored resource does: 9538 bytes in all.
constexpr uint32_t kFormatChunkSize = 18;

void put16(QByteArray& bytes, uint16_t value) {
  char le[2];
  qToLittleEndian(value, le);
  bytes.append(le, 2);
}

void put32(QByteArray& bytes, uint32_t value) {
  char le[4];
  qToLittleEndian(value, le);
  bytes.append(le, 4);
}

}  // namespace

QByteArray makeSilenceWav() {
  QByteArray wav;
  wav.append("RIFF");
  put32(wav, 4 + (8 + kFormatChunkSize) + (8 + kSampleCount));
  wav.append("WAVEfmt ");
  put32(wav, kFormatChunkSize);
  put16(wav, 1);  // PCM
  put16(wav, 1);  // mono
  put32(wav, kSampleRate);
  put32(wav, kSampleRate);  // bytes per second
  put16(wav, 1);            // block align
  put16(wav, 8);            // bits per sample
  put16(wav, 0);            // extra format bytes
  wav.append("data");
  put32(wav, kSampleCount);
  // Eight-bit samples are unsigned: digital silence is 128 throughout. (A dither between 127 and 128
  // would be a 4 kHz tone, audible on headphones.)
  wav.append(QByteArray(kSampleCount, static_cast<char>(128)));
  return wav;
}

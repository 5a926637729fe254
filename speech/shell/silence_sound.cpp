#include "shell/silence_sound.h"

#include <QtEndian>
#include <cstdint>

namespace {

void appendLe32(QByteArray& bytes, uint32_t value) {
  char le[4];
  qToLittleEndian(value, le);
  bytes.append(le, 4);
}

void appendLe16(QByteArray& bytes, uint16_t value) {
  char le[2];
  qToLittleEndian(value, le);
  bytes.append(le, 2);
}

}  // namespace

QByteArray BuiltInSilenceWav() {
  constexpr uint32_t kRate = 8000;
  constexpr uint32_t kFmtSize = 18;  // the format record with its (empty) extra-size field
  QByteArray wav;
  wav.reserve(kSilenceWavSize);
  wav.append("RIFF");
  appendLe32(wav, kSilenceWavSize - 8);
  wav.append("WAVEfmt ");
  appendLe32(wav, kFmtSize);
  appendLe16(wav, 1);  // PCM
  appendLe16(wav, 1);  // mono
  appendLe32(wav, kRate);
  appendLe32(wav, kRate);  // bytes per second
  appendLe16(wav, 1);      // block align
  appendLe16(wav, 8);      // bits per sample
  appendLe16(wav, 0);      // extra size
  wav.append("data");
  appendLe32(wav, kSilenceSampleCount);
  // Unsigned 8-bit samples: silence sits at the middle of the range.
  wav.append(kSilenceSampleCount, char(0x80));
  return wav;
}

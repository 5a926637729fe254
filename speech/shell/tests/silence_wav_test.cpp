/*
 * Checks byte by byte that makeSilenceWav builds a complete 9538-byte WAVE file of 8 kHz, 8-bit
 * mono PCM whose samples all sit at the unsigned midpoint 128.
 */
#include "shell/silence_wav.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

TEST(SilenceWavTest, IsACompleteEightBitMonoWavOfSilence) {
  const QByteArray wav = makeSilenceWav();
  ASSERT_EQ(wav.size(), 9538);
  const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
  const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
  EXPECT_EQ(wav.left(4), "RIFF");
  // The RIFF size excludes its first 8 bytes: 9538 - 8 = 9530; with an 18-byte fmt chunk the data
  // header starts at 38 and 9538 - 46 = 9492 data bytes follow.
  EXPECT_EQ(u32(4), 9530u);
  EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(16), 18u);
  EXPECT_EQ(u16(20), 1);  // PCM
  EXPECT_EQ(u16(22), 1);  // mono
  EXPECT_EQ(u32(24), 8000u);
  EXPECT_EQ(u16(34), 8);  // bits
  EXPECT_EQ(wav.mid(38, 4), "data");
  EXPECT_EQ(u32(42), 9492u);
  EXPECT_EQ(wav.mid(46), QByteArray(9492, char(128))) << "digital silence, no dither";
}

}  // namespace

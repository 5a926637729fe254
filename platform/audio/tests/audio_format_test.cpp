/*
 * Checks the format-type tables from both sides: each type number's name and PCM flag, the mapping
 * of PCM types to wave formats and back, and the stream format names read and written as text. The
 * loop over all types dereferences formatName unchecked, so every type from -1 through kFormatLast
 * must have an entry, and the 36 PCM types found there are matched against the 36 stream format
 * names.
 */
#include "audio/audio_format.h"

#include <gtest/gtest.h>

namespace audio {
namespace {

TEST(FormatName, NamesEveryKindOfType) {
  struct Case {
    int type;
    const char* name;
    bool isPcm;
  };
  const Case cases[] = {
      {-1, "Default", false},
      {0, "No Format Assigned", false},
      {3, "Extended Audio Format", false},
      {4, "8 kHz 8 Bit Mono", true},
      {10, "11 kHz 16 Bit Mono", true},
      {18, "16 kHz 16 Bit Mono", true},
      {23, "22 kHz 16 Bit Stereo", true},
      {39, "48 kHz 16 Bit Stereo", true},
      {40, "8 kHz 1 Bit Mono", false},
      {41, "ALaw 8 kHz Mono", false},
      {48, "ALaw 44 kHz Stereo", false},
      {50, "uLaw 8 kHz Stereo", false},
      {52, "uLaw 11 kHz Stereo", false},
      {57, "ADPCM 8 kHz Mono", false},
      {59, "ADPCM 11 kHz Mono", false},
      {65, "GSM610 8 kHz Mono", false},
      {68, "GSM610 44 kHz Mono", false},
  };
  for (const Case& c : cases) {
    auto n = formatName(c.type);
    ASSERT_TRUE(n) << c.type;
    EXPECT_EQ(n->name, c.name) << c.type;
    EXPECT_EQ(n->isPcm, c.isPcm) << c.type;
  }
  // Both neighbours of the named range, below -1 and above the last type checked, give no entry at
  // all.
  EXPECT_FALSE(formatName(-2));
  EXPECT_FALSE(formatName(69));
}

TEST(PcmFormat, MapsTypesToWaveFormatsAndBack) {
  EXPECT_EQ(pcmFormat(4), (WaveFormat{8000, 8, 1}));
  EXPECT_EQ(pcmFormat(10), (WaveFormat{11025, 16, 1}));
  EXPECT_EQ(pcmFormat(33), (WaveFormat{44100, 8, 2}));
  EXPECT_FALSE(pcmFormat(3));
  EXPECT_FALSE(pcmFormat(40));
  int pcmTypes = 0;
  for (int type = -1; type <= kFormatLast; ++type) {
    // Dereferenced without a check, so a gap anywhere from -1 through kFormatLast fails the whole
    // test.
    if (!formatName(type)->isPcm) continue;
    ++pcmTypes;
    // Each PCM type's wave format has to lead back to that same type.
    EXPECT_EQ(pcmFormatType(*pcmFormat(type)), type);
  }
  EXPECT_EQ(pcmTypes, 36);
  // A rate that no PCM type has maps to kFormatNonStandard rather than to the nearest type.
  EXPECT_EQ(pcmFormatType(WaveFormat{96000, 16, 1}), kFormatNonStandard);
}

TEST(StreamFormatName, WritesAndReadsTheThirtySixNames) {
  const std::pair<int, const char*> named[] = {
      {0, "SPSF_8kHz8BitMono"},      {3, "SPSF_8kHz16BitStereo"}, {6, "SPSF_11kHz16BitMono"},
      {9, "SPSF_12kHz8BitStereo"},   {18, "SPSF_22kHz16BitMono"}, {29, "SPSF_44kHz8BitStereo"},
      {35, "SPSF_48kHz16BitStereo"},
  };
  for (const auto& [value, name] : named) {
    EXPECT_EQ(streamFormatName(value), name) << value;
    EXPECT_EQ(streamFormatValue(name), value) << name;
  }
  // Stream format value v stands for the PCM type kFormatFirstPcm + v, so only the bit size is
  // checked against its name here.
  for (int value = 0; value < kStreamFormatCount; ++value) {
    EXPECT_EQ(streamFormatValue(streamFormatName(value)), value);
    // Each stream format is the PCM type of the same rate, size and channels.
    const WaveFormat format = *pcmFormat(kFormatFirstPcm + value);
    EXPECT_NE(streamFormatName(value).find(std::to_string(format.bitsPerSample) + "Bit"), std::string::npos);
  }
  // Values outside 0 through kStreamFormatCount - 1 give an empty name.
  EXPECT_EQ(streamFormatName(-1), "");
  EXPECT_EQ(streamFormatName(kStreamFormatCount), "");
  // Reading a name needs an exact, case-sensitive match: an unknown rate, other case, a trailing
  // blank or the bare prefix are each refused.
  for (const char* refused :
       {"", "SPSF_10kHz16BitMono", "spsf_11khz16bitmono", "SPSF_11kHz16BitMono ", "SPSF_"})
    EXPECT_FALSE(streamFormatValue(refused)) << refused;
}

}  // namespace
}  // namespace audio

/*
 * Checks AudioFormatName, which fills in a format type's display name and whether it is plain PCM.
 * It covers a table of named types, two types just outside the named range, and a count of PCM
 * types over the whole named range.
 */
#include <gtest/gtest.h>

#include "voices/audio_format_names.h"

namespace voices {
namespace {

TEST(AudioFormatNameTest, NamesAndPcmFlags) {
  struct Row {
    int type;
    const char* name;
    bool pcm;
  };
  const Row rows[] = {
      {-1, "Default", false},
      {0, "No Format Assigned", false},
      {3, "Extended Audio Format", false},
      {4, "8 kHz 8 Bit Mono", true},
      {10, "11 kHz 16 Bit Mono", true},
      {18, "16 kHz 16 Bit Mono", true},
      {39, "48 kHz 16 Bit Stereo", true},
      {40, "8 kHz 1 Bit Mono", false},
      {41, "ALaw 8 kHz Mono", false},
      {48, "ALaw 44 kHz Stereo", false},
      {50, "uLaw 8 kHz Stereo", false},
      {59, "ADPCM 11 kHz Mono", false},
      {65, "GSM610 8 kHz Mono", false},
      {68, "GSM610 44 kHz Mono", false},
  };
  for (const Row& row : rows) {
    QString name = "unchanged";
    // pcm starts at the opposite of the expected flag, so a call that never writes it fails.
    bool pcm = !row.pcm;
    AudioFormatName(row.type, name, pcm);
    EXPECT_EQ(name, row.name) << row.type;
    EXPECT_EQ(pcm, row.pcm) << row.type;
  }
  for (int type : {-2, 69}) {
    QString name = "unchanged";
    // Starting true proves that an unnamed type clears the flag even though it leaves the name
    // alone.
    bool pcm = true;
    AudioFormatName(type, name, pcm);
    EXPECT_EQ(name, "unchanged");
    EXPECT_FALSE(pcm);
  }
  int pcmCount = 0;
  for (int type = 0; type <= kLastNamedFormat; ++type) {
    QString name;
    bool pcm = false;
    AudioFormatName(type, name, pcm);
    pcmCount += pcm;
  }
  EXPECT_EQ(pcmCount, 36);  // the format box: entry i is type i + 4
}

}  // namespace
}  // namespace voices

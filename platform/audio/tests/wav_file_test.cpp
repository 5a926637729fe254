/*
 * Tests for writing and reading WAV files. WavWriter writes a 44-byte header when it opens. With
 * keepWhole set, it rewrites the size fields on every write, so the file is complete before close.
 * parseWavHeader takes the bytes it is given together with the whole file's length and returns the
 * format, the data offset and the data size. readWavFile returns the format together with the
 * samples.
 */
#include "audio/wav_file.h"

#include <gtest/gtest.h>
#include <inherited_files.h>
#include <scratch_files.h>

#include <cstdlib>
#include <fstream>

namespace audio {
namespace {

using testmain::fileBytes;
using testmain::scratch;

// A program started while a WAV is written (the sound file sink's, a job's) does not hold it.
TEST(WavWriter, AProgramStartedMeanwhileDoesNotHoldTheFile) {
  const auto path = scratch("held.wav");
  WavWriter w;
  ASSERT_TRUE(w.open(path, WaveFormat{11025, 16, 1}, /*keepWhole=*/true));
  const std::vector<std::string> inherited = testmain::filesAProgramInherits();
  // Without this check, an empty list would let the loop below pass without testing anything.
  ASSERT_FALSE(inherited.empty()) << "the program's own descriptors were not listed";
  for (const std::string& file : inherited) EXPECT_NE(file, path.string());
}

TEST(WavWriter, WritesExactHeaderThatStaysCorrectWhileTheFileGrows) {
  auto path = scratch("out.wav");
  WavWriter w;
  ASSERT_TRUE(w.open(path, WaveFormat{11025, 16, 1}, /*keepWhole=*/true));
  // Fields of an empty mono 16-bit file: RIFF size 36 (4 for "WAVE" + 24 for fmt + 8 for the data
  // header), fmt size 16, format 1, 1 channel, rate 0x2B11 = 11025, byte rate 0x5622 = 22050 =
  // 11025 × 2, block align 2, 16 bits, data size 0.
  const std::vector<uint8_t> expectedEmpty = {
      'R', 'I', 'F',  'F',  36, 0, 0,    0,    'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16,  0,   0, 0, 1, 0,
      1,   0,   0x11, 0x2B, 0,  0, 0x22, 0x56, 0,   0,   2,   0,   16,  0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
  EXPECT_EQ(fileBytes(path), expectedEmpty);
  ASSERT_TRUE(w.write(std::vector<uint8_t>(10, 7)));
  auto bytes = fileBytes(path);  // before close: already a whole file
  // 44 header bytes + 10 data bytes = 54. The RIFF size at byte 4 becomes 36 + 10 = 46, and the
  // data size at byte 40 becomes 10.
  ASSERT_EQ(bytes.size(), 54u);
  EXPECT_EQ(bytes[4], 46);
  EXPECT_EQ(bytes[40], 10);
  w.close();
  auto info = readWavHeader(path);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->format, (WaveFormat{11025, 16, 1}));
  EXPECT_EQ(info->dataOffset, 44u);
  EXPECT_EQ(info->dataSize, 10u);
}

// A header with an 18-byte fmt chunk (a trailing extra-size field) and an extra chunk before data.
std::vector<uint8_t> longHeaderFile() {
  // The fmt chunk gives 2 channels, rate 0x1F40 = 8000, byte rate 0x7D00 = 32000 and block align
  // 4. The LIST chunk has an odd size of 3, so a pad byte follows "abc". The RIFF size is left at
  // 0 on purpose.
  std::vector<uint8_t> f = {'R',  'I',  'F', 'F', 0,   0,   0,   0, 'W', 'A', 'V',  'E',  'f', 'm',
                            't',  ' ',  18,  0,   0,   0,   1,   0, 2,   0,   0x40, 0x1F, 0,   0,
                            0x00, 0x7D, 0,   0,   4,   0,   16,  0, 0,   0,   'L',  'I',  'S', 'T',
                            3,    0,    0,   0,   'a', 'b', 'c', 0, 'd', 'a', 't',  'a',  8,   0,
                            0,    0,    1,   2,   3,   4,   5,   6, 7,   8};
  return f;
}

TEST(ParseWavHeader, AcceptsEighteenByteFmtAndSkipsUnknownChunks) {
  auto f = longHeaderFile();
  auto info = parseWavHeader(f, f.size());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->format, (WaveFormat{8000, 16, 2}));
  // Offsets: 12 for the preamble, then 8 + 18 for fmt (38), then 8 + 3 + 1 pad for LIST (50), then
  // 8 for the data header gives 58.
  EXPECT_EQ(info->dataOffset, 58u);
  EXPECT_EQ(info->dataSize, 8u);
}

TEST(ParseWavHeader, RefusesBrokenFilesAndCutsDataToTheFile) {
  auto f = longHeaderFile();
  // 11 bytes is shorter than the 12-byte "RIFF" size "WAVE" preamble.
  EXPECT_FALSE(parseWavHeader(std::span(f).first(11), 11));
  auto notWave = f;
  // Byte 8 is the 'W' of "WAVE".
  notWave[8] = 'X';
  EXPECT_FALSE(parseWavHeader(notWave, notWave.size()));
  // The 50 bytes end just where the data chunk header would begin, so no data chunk is found.
  auto noData = std::vector<uint8_t>(f.begin(), f.begin() + 50);
  EXPECT_FALSE(parseWavHeader(noData, noData.size()));
  // A data size larger than the file (a writer that died) gives what is there, in whole frames.
  auto truncated = std::vector<uint8_t>(f.begin(), f.end() - 3);
  // Dropping 3 bytes leaves 5 of the 8 data bytes. With a block align of 4, that is cut down to
  // one whole frame, 4 bytes.
  auto info = parseWavHeader(truncated, truncated.size());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->dataSize, 4u);
}

TEST(ReadWavFile, ReadsBackWhatWasWritten) {
  auto path = scratch("round.wav");
  {
    WavWriter w;
    // No keepWhole argument is given here. The writer's scope ends before the read, so what is
    // checked is the file as the writer leaves it when it is destroyed.
    ASSERT_TRUE(w.open(path, WaveFormat{8000, 8, 1}));
    w.write(std::vector<uint8_t>{128, 130, 126});
  }
  auto data = readWavFile(path);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->format, (WaveFormat{8000, 8, 1}));
  EXPECT_EQ(data->samples, (std::vector<uint8_t>{128, 130, 126}));
  // A file that does not exist gives an empty result, not a failure of the test.
  EXPECT_FALSE(readWavFile(scratch("missing.wav")));
}

}  // namespace
}  // namespace audio

/*
 * Checks the exact bytes WavFileWriter produces. After create the file is a 44-byte header, and
 * after two appends the header counts all 6 data bytes. It also checks that a missing folder and a
 * mismatched rate are refused.
 */
#include "wav_file_writer.h"

#include <gtest/gtest.h>
#include <scratch_files.h>

#include <vector>

namespace sapi4 {
namespace {

using testmain::fileBytes;
using testmain::scratch;

TEST(WavFileWriter, KeepsAWholeHeaderAfterEveryAppend) {
  const auto path = scratch("two.wav");
  WavFileWriter file;
  ASSERT_TRUE(file.create(path.string(), 8000));
  EXPECT_EQ(fileBytes(path).size(), 44u);
  const int16_t first[] = {1, -2};
  const int16_t second[] = {0x1234};
  ASSERT_TRUE(file.append(first, 2, 8000));
  ASSERT_TRUE(file.append(second, 1, 8000));
  // 8000 Hz is 0x1F40, stored as 40 1F. The byte rate 16000 is 0x3E80. The RIFF size is 36 + 6 =
  // 42, and the samples 1, -2 and 0x1234 follow low byte first.
  const std::vector<uint8_t> expected = {'R', 'I', 'F',  'F',  42, 0, 0, 0,    'W',  'A',  'V', 'E',  'f',
                                         'm', 't', ' ',  16,   0,  0, 0, 1,    0,    1,    0,   0x40, 0x1F,
                                         0,   0,   0x80, 0x3E, 0,  0, 2, 0,    16,   0,    'd', 'a',  't',
                                         'a', 6,   0,    0,    0,  1, 0, 0xFE, 0xFF, 0x34, 0x12};
  EXPECT_EQ(fileBytes(path), expected);
}

TEST(WavFileWriter, RefusesAnotherRateAndUnwritablePaths) {
  WavFileWriter file;
  EXPECT_FALSE(file.create((scratch("none") / "missing" / "x.wav").string(), 8000));
  ASSERT_TRUE(file.create(scratch("rate.wav").string(), 16000));
  const int16_t sample[] = {7};
  EXPECT_FALSE(file.append(sample, 1, 8000));
  // The refused append leaves only the header in the file.
  EXPECT_EQ(fileBytes(scratch("rate.wav")).size(), 44u);
}

}  // namespace
}  // namespace sapi4

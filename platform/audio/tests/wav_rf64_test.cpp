// WAV files past the 32-bit sizes: the writer's header logic against a sink that holds only the
// header (no gigabytes), read back by our reader and by soxi; and the file sink's data move.
#include <gtest/gtest.h>
#include <scratch_files.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "audio/wav_file.h"
#include "audio/wav_sink.h"
#include "core/process.h"

namespace audio {
namespace {

using testmain::fileBytes;
using testmain::scratch;

// One binary gigabyte, used below to build a data size beyond 32 bits.
constexpr uint64_t kGiB = uint64_t(1) << 30;

// Keeps the first bytes of what is written and only counts the rest, as a file would hold them.
class HeaderOnlySink : public WavSink {
 public:
  // This is enough for either header plus the first 16 numbered data bytes. Bytes past this point
  // are only counted in `size`.
  static constexpr size_t kKept = 4096;
  struct Record {
    std::vector<uint8_t> head;
    uint64_t size = 0;
    // This counts shiftTail calls; the test expects exactly one for each file that becomes RF64.
    int shifts = 0;
    bool closed = false;
  };
  explicit HeaderOnlySink(Record& record) : r_(record) {}

  // Bytes are placed at the current counted end, and only the part that lands inside the first
  // kKept bytes is stored.
  bool append(std::span<const uint8_t> bytes) override {
    keep(r_.size, bytes);
    r_.size += bytes.size();
    return true;
  }
  bool overwrite(uint64_t offset, std::span<const uint8_t> bytes) override {
    // Writes that run past the counted end are refused, like the file sink's overwrite past the
    // end below.
    if (offset + bytes.size() > r_.size) return false;
    keep(offset, bytes);
    return true;
  }
  bool shiftTail(uint64_t offset, uint64_t by) override {
    ++r_.shifts;
    // Clamping the offset makes a shift from beyond the kept bytes move nothing, instead of
    // building an iterator past the end.
    std::vector<uint8_t> moved(r_.head.begin() + std::ptrdiff_t(std::min<uint64_t>(offset, r_.head.size())),
                               r_.head.end());
    r_.size += by;
    // The bytes in the gap between offset and offset + by keep their old values until the writer
    // overwrites them with the longer header.
    keep(offset + by, moved);
    return true;
  }
  bool flush() override { return true; }
  bool close() override {
    r_.closed = true;
    return true;
  }

 private:
  // Bytes are clipped to the first kKept; the head grows with zeros as needed. For example, 16
  // bytes at offset 4090 keep only 6.
  void keep(uint64_t offset, std::span<const uint8_t> bytes) {
    if (offset >= kKept) return;
    const size_t n = std::min<size_t>(bytes.size(), kKept - offset);
    if (r_.head.size() < offset + n) r_.head.resize(offset + n);
    std::copy_n(bytes.begin(), n, r_.head.begin() + std::ptrdiff_t(offset));
  }
  Record& r_;
};

// Writes `dataSize` bytes of silence (the first ones numbered) through a header-only sink.
HeaderOnlySink::Record writeThroughHeaderOnlySink(const WaveFormat& format, uint64_t dataSize,
                                                  bool keepWhole) {
  // The sink holds a reference to this record. `record` is declared before `writer`, so the writer
  // and its sink are destroyed first.
  HeaderOnlySink::Record record;
  WavWriter writer;
  EXPECT_TRUE(writer.open(std::make_unique<HeaderOnlySink>(record), format, keepWhole));
  // The first data bytes are 1 through 16, so they can still be found after the header has grown
  // and moved them.
  std::vector<uint8_t> first(16);
  for (size_t i = 0; i < first.size(); ++i) first[i] = uint8_t(i + 1);
  // A single zero block of 64 MiB is shared by every call. The 5 GiB + 2 case takes 80 writes
  // after the first 16 bytes.
  static const std::vector<uint8_t> block(64 << 20);
  uint64_t left = dataSize;
  // With dataSize 0 this writes an empty span; otherwise it writes up to 16 numbered bytes.
  EXPECT_TRUE(writer.write(std::span(first).first(size_t(std::min<uint64_t>(left, first.size())))));
  left -= std::min<uint64_t>(left, first.size());
  while (left > 0) {
    const size_t n = size_t(std::min<uint64_t>(left, block.size()));
    EXPECT_TRUE(writer.write(std::span(block).first(n)));
    left -= n;
  }
  EXPECT_EQ(writer.dataSize(), dataSize);
  EXPECT_TRUE(writer.close());
  EXPECT_TRUE(record.closed);
  return record;
}

// soxi's sample count of a file holding just these header bytes.
std::string soxiSamples(const std::vector<uint8_t>& head) {
  // Only the header bytes go into the file, so soxi's count can come from the header's size fields
  // alone.
  const auto path = scratch("head.wav");
  const auto answer = scratch("soxi.txt");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
  core::StartOptions options;
  options.standardOutputFile = answer.string();
  auto soxi = core::ChildProcess::start({"soxi", "-s", path.string()}, options);
  // A failed start or a nonzero exit returns "soxi failed", which then fails the comparison in the
  // test.
  if (!soxi || soxi->wait() != 0) return "soxi failed";
  std::string samples;
  std::ifstream(answer) >> samples;
  return samples;
}

TEST(WavWriterRf64, DataPastTheRiffSizesMakesAnRf64FileAndNothingBelowChanges) {
  const WaveFormat format{22050, 16, 1};
  const struct {
    uint64_t dataSize;
    bool rf64;
  } cases[] = {
      {0, false},
      {1000, false},
      {kLargestRiffData - 1, false},  // the last size a RIFF header holds (whole samples)
      {kLargestRiffData + 1, true},
      {5 * kGiB + 2, true},
  };
  // Each size is written once with keepWhole off and once with it on. Both must give the same
  // header and sizes.
  for (const auto& c : cases) {
    for (const bool keepWhole : {false, true}) {
      const auto record = writeThroughHeaderOnlySink(format, c.dataSize, keepWhole);
      const uint64_t headerSize = c.rf64 ? kRf64HeaderSize : kWavHeaderSize;
      EXPECT_EQ(record.size, headerSize + c.dataSize) << c.dataSize;
      // The header grows from the RIFF form to the RF64 form at most once, and never for sizes
      // that fit.
      EXPECT_EQ(record.shifts, c.rf64 ? 1 : 0) << c.dataSize;
      // This makes sure the slice below and the check of the first 16 bytes stay inside the kept
      // bytes.
      ASSERT_GE(record.head.size(), headerSize + std::min<uint64_t>(c.dataSize, 16));
      const std::vector<uint8_t> header(record.head.begin(),
                                        record.head.begin() + std::ptrdiff_t(headerSize));
      // The expected header comes from the library's own builders. The RIFF form takes a 32-bit
      // size, so it is used only for the cases that fit.
      EXPECT_EQ(header, c.rf64 ? rf64Header(format, c.dataSize) : wavHeader(format, uint32_t(c.dataSize)))
          << c.dataSize;
      // The samples written first follow the header: the data moved with the header's growth.
      for (size_t i = 0; i < std::min<uint64_t>(c.dataSize, 16); ++i)
        EXPECT_EQ(record.head[headerSize + i], i + 1) << c.dataSize;

      // The parser gets only the kept bytes but the full counted size, so RF64 sizes are read
      // without gigabytes of data.
      const auto info = parseWavHeader(record.head, record.size);
      ASSERT_TRUE(info) << c.dataSize;
      EXPECT_EQ(info->format, format);
      EXPECT_EQ(info->dataOffset, headerSize);
      EXPECT_EQ(info->dataSize, c.dataSize);
      if (!keepWhole) {
        // The header is the same in both modes by the check above, so soxi runs once per size. At
        // 2 bytes per mono 16-bit sample, 1000 bytes is 500 samples.
        EXPECT_EQ(soxiSamples(header), std::to_string(c.dataSize / 2)) << c.dataSize;
      }
    }
  }
}

TEST(WavWriterRf64, TheFileSinkMovesTheDataForALongerHeader) {
  const auto path = scratch("moved.bin");
  std::vector<uint8_t> data(3 * (1 << 20) + 7);
  // Mixing in i / 251 breaks the period of 256 that i * 7 alone would have, so a copy to the wrong
  // place shows as a mismatch.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + i / 251);
  FileWavSink sink;
  ASSERT_TRUE(sink.open(path));
  const std::vector<uint8_t> head{'h', 'e', 'a', 'd'};
  ASSERT_TRUE(sink.append(head));
  ASSERT_TRUE(sink.append(data));
  // This moves everything after "head" up by 36 bytes, leaving a hole that the overwrite below
  // fills with 'g'.
  ASSERT_TRUE(sink.shiftTail(4, 36));
  const std::vector<uint8_t> gap(36, 'g');
  ASSERT_TRUE(sink.overwrite(4, gap));
  const std::vector<uint8_t> end{'e', 'n', 'd'};
  // After the shift, an append lands after the moved data, at the new end.
  ASSERT_TRUE(sink.append(end));
  // An offset of 1 TiB is past the end of the file, so overwrite fails and the file is left as it
  // was.
  EXPECT_FALSE(sink.overwrite(uint64_t(1) << 40, head));
  ASSERT_TRUE(sink.close());
  std::vector<uint8_t> expected = head;
  expected.insert(expected.end(), gap.begin(), gap.end());
  expected.insert(expected.end(), data.begin(), data.end());
  expected.insert(expected.end(), end.begin(), end.end());
  EXPECT_EQ(fileBytes(path), expected);
}

}  // namespace
}  // namespace audio

/*
 * Tests MediaStream, which wraps a host stream to write and read big-endian integers, fixed-point
 * doubles and length-prefixed short texts, and keeps the first error it meets. The fixture either
 * writes through a MediaStream into a scratch file and returns the file's bytes, or writes given
 * bytes to that file and opens a reading host stream over it, optionally with faults. Each test
 * releases the host streams it opens, and the first test checks that no host references remain
 * afterwards.
 */
#include "member/media_stream.h"

#include <scratch_files.h>

#include "frame/tests/cinebox_host_fixture.h"

namespace {

using namespace cinebox;
using cineboxtest::CineboxHost;

struct MediaStreamTest : CineboxHost {
  std::filesystem::path file = testmain::scratch("stream.bin");

  // Writes through a MediaStream, then gives the file's bytes.
  template <typename Write>
  std::vector<std::uint8_t> written(Write write) {
    modlet::HostStream* stream = host.newFileStream(file);
    stream->ops->open(stream, modlet::kStreamWrite, 0);
    {
      // The inner scope destroys the MediaStream before the host stream is closed and released.
      MediaStream media(stream, true);
      write(media);
    }
    stream->ops->close(stream);
    stream->ops->release(stream);
    return testmain::fileBytes(file);
  }
  // A stream over the bytes, open for reading (the caller releases it).
  modlet::HostStream* reading(const std::vector<std::uint8_t>& bytes, host::StreamFaults faults = {}) {
    // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
    // before the host opens the same file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    modlet::HostStream* stream = host.newFileStream(file, faults);
    stream->ops->open(stream, modlet::kStreamRead, 0);
    return stream;
  }
};

TEST_F(MediaStreamTest, IntegersAreStoredMostSignificantByteFirst) {
  // Most significant byte first: 1 is 00 00 00 01, 258 is 01 02, and -2 in two's complement is FF
  // FF FF FE.
  EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0, 1, 1, 2, 0xFF, 0xFF, 0xFF, 0xFE}),
            written([](MediaStream& m) { m.writeInt32(1).writeInt16(258).writeInt32(-2); }));
  modlet::HostStream* stream = reading({0, 0, 0, 1, 1, 2});
  std::int32_t a = 0;
  std::int16_t b = 0;
  // The MediaStream temporary is gone after this statement, so the release below leaves no
  // references outstanding.
  MediaStream(stream, true).readInt32(a).readInt16(b);
  EXPECT_EQ(1, a);
  EXPECT_EQ(258, b);
  stream->ops->release(stream);
  EXPECT_EQ(0, host.outstandingReferences());
}

// A double is stored as two signed 32-bit words: the whole part, then the fraction times 10000,
// both cut toward zero. For example, 0.12345 gives 1234 and reads back as 0.1234. -2.25 gives -2
// and -2500.
TEST_F(MediaStreamTest, FixedDoublesKeepFourDecimalsCutTowardZero) {
  struct Row {
    double value;
    std::int32_t whole, fraction;
    double readBack;
  };
  // clang-format off
  const Row rows[] = {
    {1.5,      1,         5000,   1.5},
    {-2.25,   -2,        -2500,  -2.25},
    {0.12345,  0,         1234,   0.1234},
    {1e12,     INT32_MAX, 0,      INT32_MAX},           // beyond 32 bits: cut to the range
    {-1e12,    INT32_MIN, 0,      INT32_MIN},
  };
  // clang-format on
  for (const Row& row : rows) {
    const std::vector<std::uint8_t> bytes = written([&](MediaStream& m) { m.writeFixedDouble(row.value); });
    // Two 32-bit words and nothing else.
    ASSERT_EQ(8u, bytes.size());
    // Rebuilds a signed word from four big-endian bytes starting at `at`.
    const auto word = [&](int at) {
      return std::int32_t(std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
                          std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3]);
    };
    EXPECT_EQ(row.whole, word(0)) << row.value;
    EXPECT_EQ(row.fraction, word(4)) << row.value;
    modlet::HostStream* stream = reading(bytes);
    double back = 0;
    MediaStream(stream, true).readFixedDouble(back);
    EXPECT_NEAR(row.readBack, back, 1e-6) << row.value;
    stream->ops->release(stream);
  }
}

// Each row gives a 32-bit length prefix followed by bytesPresent bytes of 'x'. A length of 300
// yields only 255 characters and leaves 45 bytes unread.
TEST_F(MediaStreamTest, ShortTextsStopAt255Characters) {
  struct Row {
    std::int32_t storedLength;
    std::size_t bytesPresent;
    std::size_t textLength, leftInStream;
  };
  // clang-format off
  const Row rows[] = {
    {5,   5,   5,   0},
    {300, 300, 255, 45},   // the rest stays in the stream
    {-7,  4,   0,   4},    // a negative length reads as empty
    {10,  4,   4,   0},    // cut off: what is there
  };
  // clang-format on
  for (const Row& row : rows) {
    // The length prefix is written by hand, most significant byte first; a negative length goes in
    // as its two's-complement bits.
    std::vector<std::uint8_t> bytes = {std::uint8_t(std::uint32_t(row.storedLength) >> 24),
                                       std::uint8_t(std::uint32_t(row.storedLength) >> 16),
                                       std::uint8_t(std::uint32_t(row.storedLength) >> 8),
                                       std::uint8_t(row.storedLength)};
    bytes.resize(4 + row.bytesPresent, 'x');
    modlet::HostStream* stream = reading(bytes);
    // The text starts non-empty, so the empty result for length -7 shows the destination was
    // overwritten.
    std::string text = "before";
    {
      MediaStream media(stream, true);
      media.readShortText(text);
      // Only a length longer than the bytes present sets an error, as in the row (10, 4). A
      // negative length does not.
      EXPECT_EQ(row.storedLength > std::int32_t(row.bytesPresent), media.firstError() != modlet::kOk);
    }
    EXPECT_EQ(row.textLength, text.size()) << row.storedLength;
    char rest[512];
    std::uint32_t left = 0;
    // Reads whatever the text read left behind, up to 512 bytes, and counts it.
    stream->ops->read(stream, rest, sizeof rest, &left);
    EXPECT_EQ(row.leftInStream, left) << row.storedLength;
    stream->ops->release(stream);
  }
}

TEST_F(MediaStreamTest, AFailingStreamLeavesTheDestinationAndReportsTheFirstError) {
  // Six bytes are present: the first readInt32 gets 7, and the second finds only two of its four
  // bytes.
  modlet::HostStream* stream = reading({0, 0, 0, 7, 0, 0}, {false, 5});
  MediaStream media(stream, true);
  std::int32_t a = -1, b = -1;
  media.readInt32(a).readInt32(b);
  EXPECT_EQ(7, a);
  // The failed read must not store a partial value, and the error from it is the one kept.
  EXPECT_EQ(-1, b) << "a short read writes nothing";
  EXPECT_EQ(modlet::kBadArgument, media.firstError());
  stream->ops->release(stream);

  // This stream's open fails. A MediaStream is still built over it, and the write only records an
  // error.
  modlet::HostStream* failing = host.newFileStream(file, {true, std::nullopt});
  EXPECT_EQ(modlet::kBadArgument, failing->ops->open(failing, modlet::kStreamWrite, 0));
  MediaStream writer(failing, true);
  writer.writeInt32(1);
  EXPECT_NE(modlet::kOk, writer.firstError());
  failing->ops->release(failing);
}

}  // namespace

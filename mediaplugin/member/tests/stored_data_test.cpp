// Stored member data: the 54-byte record, its versions, the older layout and damaged input.
#include "member/stored_member_data.h"

#include <gtest/gtest.h>
#include <scratch_files.h>

#include <filesystem>
#include <fstream>

#include <host/modlet_host.h>

#include "member/media_stream.h"
#include "member/member_media.h"
#include "member/tests/member_test_support.h"

namespace {

using namespace cinebox;
using cinebox::test::Bytes;
using cinebox::test::RecordingActor;

// clang-format off
const std::vector<uint8_t> kFreshMember = {
    0x11, 0x00, 0x11, 0x04, 0x00, 0x01, 0x82, 0x18, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0, 0, 0, 0, 0, 0, 0, 0,   0, 0, 0, 0, 0, 0, 0, 0,
    0xFF, 0xB0, 0xFF, 0xC4, 0x00, 0x50, 0x00, 0x3C, 0x00, 0x10};
// clang-format on

// A current-layout record part of the given version, with recognisable values.
Bytes currentRecord(int version) {
  // The current layout begins with the version (bytes 0-1) and a flags word (bytes 2-5).
  // Horizontal scale is a whole part and a part in ten-thousandths, so i32(1).i32(5000) reads back
  // as 1.5. Rotation gains its ten-thousandths field only from 0x1102, so 45 becomes 45.25 there.
  Bytes b;
  b.i16(version).i32(0x00000001).i32(15).i32(1).i32(5000).i32(2).i32(0).i32(-7).i32(9);
  if (version < 0x1102)
    b.i32(45);
  else
    b.i32(45).i32(2500);
  b.i16(0).i16(0).i16(320).i16(240);
  // The trailing controller height exists only from 0x1104; older records leave the member's own
  // value, which is 16 in the table below.
  if (version >= 0x1104) b.i16(0);
  return b;
}

// Each test round-trips bytes through one scratch file, either by writing it directly or by
// streaming it through a host file stream.
struct StoredData : testing::Test {
  std::filesystem::path file = testmain::scratch("member.bin");
  host::ModletHost host;

  void put(const std::vector<uint8_t>& bytes) {
    // The temporary ofstream is destroyed at the end of this statement, so the file is complete
    // and closed before any host stream opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::vector<uint8_t> fileBytes() const { return testmain::fileBytes(file); }
  // Runs `pass` over a stream on the file, opened in `mode` and closed after.
  template <typename Pass>
  void onStream(int mode, Pass pass) {
    modlet::HostStream* stream = host.newFileStream(file.string());
    ASSERT_EQ(modlet::kOk, stream->ops->open(stream, mode, 0));
    {
      // The inner block ends the MediaStream's life before the host stream is closed and released.
      MediaStream media(stream, true);
      pass(media);
    }
    stream->ops->close(stream);
    stream->ops->release(stream);
  }
  // The written record part serves as a byte-level snapshot of a member's state, so two members
  // can be compared with ==.
  std::vector<uint8_t> recordOf(const MemberMedia& media) {
    onStream(modlet::kStreamWrite,
             [&](MediaStream& out) { EXPECT_EQ(modlet::kOk, WriteRecordPart(media, out)); });
    return fileBytes();
  }
  // With `drained`, one more int16 is read after the record; a failed read means the record
  // consumed every byte that was there.
  modlet::Result readRecord(MemberMedia& media, const std::vector<uint8_t>& bytes, int hostKind = 1,
                            bool* drained = nullptr) {
    put(bytes);
    modlet::Result r = modlet::kOk;
    onStream(modlet::kStreamRead, [&](MediaStream& in) {
      r = ReadRecordPart(media, in, {hostKind});
      std::int16_t more = 0;
      if (drained) *drained = in.readInt16(more).firstError() != modlet::kOk;
    });
    return r;
  }
  // Unlike readRecord, the stream is handed to ReadStoredData unopened, so that function opens and
  // closes it itself.
  modlet::Result readStored(MemberMedia& media, const std::vector<uint8_t>& bytes) {
    put(bytes);
    modlet::HostStream* stream = host.newFileStream(file.string());
    const modlet::Result r = ReadStoredData(&media, stream, {});
    stream->ops->release(stream);
    return r;
  }
};

TEST_F(StoredData, FreshMemberWritesTheGolden54Bytes) {
  MemberMedia media(Plugin(), nullptr);
  modlet::HostStream* stream = host.newFileStream(file.string());
  EXPECT_EQ(modlet::kOk, WriteStoredData(&media, stream, true));
  stream->ops->release(stream);
  const std::vector<uint8_t> bytes = fileBytes();
  EXPECT_EQ(kFreshMember, bytes);
  EXPECT_EQ(std::size_t(kStoredSize), bytes.size());

  // The flag set before loading shows whether reading rebuilds the stored state, compared through
  // the written records.
  MemberMedia loaded(Plugin(), nullptr);
  loaded.SetFlag(kFlagLoop, true);
  EXPECT_EQ(modlet::kOk, readStored(loaded, bytes));
  EXPECT_EQ(recordOf(media), recordOf(loaded));
}

TEST_F(StoredData, ScalesAreWrittenInFourDecimalForm) {
  MemberMedia media(Plugin(), nullptr);
  media.SetScale(1.5, -2.25);
  media.SetRotation(0.12345);
  const std::vector<uint8_t> record = recordOf(media);
  // Bytes 10-17 are the horizontal scale: whole part 1, then 0x1388 = 5000 ten-thousandths.
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0x13, 0x88}),
            std::vector<uint8_t>(record.begin() + 10, record.begin() + 18));
  MemberMedia loaded(Plugin(), nullptr);
  ASSERT_EQ(modlet::kOk, readRecord(loaded, record));
  EXPECT_EQ(1.5, loaded.scaleH());
  EXPECT_EQ(-2.25, loaded.scaleV());
  // 0.12345 is kept as 1234 ten-thousandths, so the fifth decimal is dropped.
  EXPECT_NEAR(0.1234, loaded.rotation(), 1e-12) << "truncated, not rounded";
}

TEST_F(StoredData, RecordVersionsDecideRotationStreamingAndControllerHeight) {
  // clang-format off
  struct Case { int version; double rotation; bool streaming; int16_t controllerHeight; };
  const Case cases[] = {
      {0x1008, 45.0,  false, 16},
      {0x1101, 45.0,  false, 16},
      {0x1102, 45.25, false, 16},
      {0x1103, 45.25, true,  16},
      {0x1104, 45.25, true,  0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    MemberMedia media(Plugin(), nullptr);
    Bytes record = currentRecord(c.version);
    // Bytes 2-5 start as 00 00 00 01, so after this the word reads 00 01 00 01.
    record.data[2 + 1] = 0x01, record.data[2 + 2] = 0x00;  // flags 0x00010001: streaming and controller
    ASSERT_EQ(modlet::kOk, readRecord(media, record.data));
    EXPECT_EQ(c.rotation, media.rotation());
    EXPECT_EQ(c.streaming, media.flag(kFlagStreaming));
    EXPECT_TRUE(media.flag(kFlagController));
    EXPECT_EQ(15, media.frameRate());
    EXPECT_EQ(1.5, media.scaleH());
    EXPECT_EQ(-7, media.translateH());
    EXPECT_EQ((qt::Rect{0, 0, 240, 320}), media.storedFields().naturalBox);
    EXPECT_EQ(c.controllerHeight, media.storedFields().controllerHeight);
  }
}

// In the old layout, scales use hundredths: i32(1).i32(50) gives 1.5 and i32(2).i32(25) gives
// 2.25. The 16 raw bytes are the mask member id. An extra word appears after 0x1005, and the mask
// member number 33 from 0x1007.
Bytes oldRecord(int version, int oldFlags) {
  Bytes b;
  b.i16(version).i16(oldFlags).i16(0).i16(0).i16(0).i32(24).text("/movies/old.mov").i32(1);
  b.i32(1).i32(50).i32(2).i32(25).i32(10).i32(-20).i32(90);
  b.raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  if (version > 0x1005) b.i32(0);
  if (version >= 0x1007) b.i32(33);
  return b;
}

TEST_F(StoredData, OldLayoutConvertsItsFlagWordWithoutNotices) {
  MemberMedia media(Plugin(), nullptr);
  RecordingActor actor;
  media.AddActor(&actor);
  media.SetFlag(kFlagVideo, false);
  // Notices from the setup call are cleared, so only the read itself could add any.
  actor.notices.clear();
  ASSERT_EQ(modlet::kOk, readRecord(media, oldRecord(0x1007, 1 << 13 | 1 << 0 | 1 << 5).data));
  EXPECT_TRUE(media.flag(kFlagVideo)) << "old bit 13 sets video";
  EXPECT_TRUE(media.flag(kFlagController));
  EXPECT_TRUE(media.flag(kFlagInvertMask));
  EXPECT_TRUE(media.flag(kFlagPreload));
  EXPECT_FALSE(media.flag(kFlagSound));
  EXPECT_FALSE(media.flag(kFlagStreaming));
  EXPECT_FALSE(media.flag(kFlagMaskFollowsInvert));
  EXPECT_FALSE(media.flag(kFlagMaskMember)) << "bit 3 clear leaves the mask unchanged";
  EXPECT_EQ(24, media.frameRate());
  EXPECT_DOUBLE_EQ(1.5, media.scaleH());
  EXPECT_DOUBLE_EQ(2.25, media.scaleV());
  EXPECT_EQ(90.0, media.rotation());
  EXPECT_EQ(33, media.maskMemberNumber());
  EXPECT_TRUE(actor.notices.empty());

  MemberMedia kindZero(Plugin(), nullptr);
  // With old bit 3 set, host kind 0 takes the mask member by number (33). Host kind 1 at 0x1005,
  // which has no number field, takes it by the 16-byte id, whose last byte is 16.
  ASSERT_EQ(modlet::kOk, readRecord(kindZero, oldRecord(0x1007, 1 << 3).data, 0));
  EXPECT_TRUE(kindZero.flag(kFlagMaskMember));
  EXPECT_EQ(33, kindZero.maskMemberNumber());
  MemberMedia kindOne(Plugin(), nullptr);
  ASSERT_EQ(modlet::kOk, readRecord(kindOne, oldRecord(0x1005, 1 << 3).data, 1));
  EXPECT_TRUE(kindOne.flag(kFlagMaskMember));
  EXPECT_EQ(16, kindOne.maskMemberId().bytes[15]);
}

TEST_F(StoredData, OldTextOver255BytesLeavesTheRestInTheStream) {
  Bytes b;
  b.i16(0x1000).i16(0).i16(0).i16(0).i16(0).i32(0).i32(300);
  b.data.insert(b.data.end(), 300, 'a');
  // After the first 255 text bytes, 45 'a' bytes plus these 3 zeros make up the 48 bytes of fixed
  // fields: seven i32s and the 16-byte id. Id bytes 0-12 are therefore 'a' and 13-15 are zero, and
  // nothing is left in the stream.
  b.raw({0, 0, 0});
  MemberMedia media(Plugin(), nullptr);
  bool drained = false;
  ASSERT_EQ(modlet::kOk, readRecord(media, b.data, 1, &drained));
  EXPECT_EQ(0x61616161, media.translateH()) << "the fields after the text are read from its last 45 bytes";
  EXPECT_EQ('a', media.maskMemberId().bytes[12]);
  EXPECT_EQ(0, media.maskMemberId().bytes[13]);
  EXPECT_TRUE(drained);
}

TEST_F(StoredData, RefusedOrCutRecordsLeaveTheMemberAsItWas) {
  const std::vector<uint8_t> before = recordOf(MemberMedia(Plugin(), nullptr));
  Bytes negative = currentRecord(0x1104);
  // A version word of 0x8000 is negative as an int16 and is refused.
  negative.data[0] = 0x80, negative.data[1] = 0x00;
  std::vector<uint8_t> cut = currentRecord(0x1104).data;
  // 28 bytes ends the current record partway through its fixed fields.
  cut.resize(30 - 2);
  std::vector<uint8_t> cutOld = oldRecord(0x1007, 0xFFFF).data;
  cutOld.resize(40);
  // A refused or cut read must leave the member writing the same record as a fresh one.
  for (const auto& bytes : {negative.data, cut, cutOld}) {
    MemberMedia media(Plugin(), nullptr);
    EXPECT_EQ(modlet::kBadArgument, readRecord(media, bytes));
    EXPECT_EQ(before, recordOf(media));
  }
  // Through the asset's reader the refusal is not passed on.
  std::vector<uint8_t> whole = {0x11, 0x00};
  whole.insert(whole.end(), cut.begin(), cut.end());
  MemberMedia media(Plugin(), nullptr);
  EXPECT_EQ(modlet::kOk, readStored(media, whole));
  EXPECT_EQ(before, recordOf(media));
}

TEST_F(StoredData, FormatWordDecidesWhetherAnythingElseIsRead) {
  std::vector<uint8_t> newestKnown = {0x11, 0xFF};
  const std::vector<uint8_t> record = currentRecord(0x1104).data;
  newestKnown.insert(newestKnown.end(), record.begin(), record.end());
  // clang-format off
  struct Case { std::vector<uint8_t> bytes; modlet::Result result; int32_t frameRate; };
  // Only the format word's high byte is compared: 0x12 is newer and nothing after it is read,
  // 0x11FF still loads, and a single byte is too short to be a format word.
  const Case cases[] = {
      {{0x12, 0x00}, modlet::kNewerData,   0},
      {newestKnown,  modlet::kOk,          15},
      {{0x11},       modlet::kBadArgument, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    MemberMedia media(Plugin(), nullptr);
    EXPECT_EQ(c.result, readStored(media, c.bytes));
    EXPECT_EQ(c.frameRate, media.frameRate());
  }
}

TEST_F(StoredData, WriteFailuresAreReportedAndNotReadyWritesTheFormatWordOnly) {
  MemberMedia media(Plugin(), nullptr);
  modlet::HostStream* stream = host.newFileStream(file.string(), {false, 20});
  // Both configured streams make the write fail, and the failure is returned as kBadArgument.
  EXPECT_EQ(modlet::kBadArgument, WriteStoredData(&media, stream, true));
  stream->ops->release(stream);
  stream = host.newFileStream(file.string(), {true, {}});
  EXPECT_EQ(modlet::kBadArgument, WriteStoredData(&media, stream, true));
  stream->ops->release(stream);

  stream = host.newFileStream(file.string());
  // A member that is not ready writes only kStoredSizeNotReady bytes.
  EXPECT_EQ(modlet::kOk, WriteStoredData(&media, stream, false));
  stream->ops->release(stream);
  EXPECT_EQ(std::uintmax_t(kStoredSizeNotReady), std::filesystem::file_size(file));
}

}  // namespace

// Mask regions from packed DIBs, the header checks that come before any pixel is read, and the
// fitting of a picture into a target.
#include "member/mask_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include <gdi/gdi.h>

#include "frame/startup.h"
#include "frame/tests/cinebox_host_fixture.h"
#include "member/member_media.h"
#include "member/tests/asset_fixture.h"
#include "member/tests/packed_dib.h"
#include "member/thumbnail.h"

namespace {

using namespace cinebox;
using cinebox::test::packedDib;

// Each test here starts the plugin against the host fixture's callback, and the ASSERT in SetUp
// ends a test at once when QuickTime is not ready, so no mask call ever runs without it.
struct MaskImage : cineboxtest::CineboxHost {
  void SetUp() override {
    CineboxHost::SetUp();
    InitPlugin(host.callback());
    ASSERT_TRUE(Plugin().quickTimeReady());
  }
};

TEST_F(MaskImage, RegionHoldsTheDarkPixelsOfEveryDepth) {
  // Dark pixels fill columns 2 to 5 of rows 1 to 3, in top-down coordinates. The expected
  // Region({1, 2, 4, 6}) pairs with that block, which shows qt rectangles are written as top,
  // left, bottom, right.
  const auto square = [](int x, int y) { return x >= 2 && x < 6 && y >= 1 && y < 4; };
  // The live block count is taken before any depth runs and compared after all three, so a surface
  // kept by any one depth shows up as a difference.
  const std::size_t blocksBefore = host.liveBlocks();
  // The picture is 40 pixels wide. Rows pad to four bytes: (40 * 1 + 31) / 32 * 4 = 8 bytes at 1
  // bit, 40 at 8 bits and 120 at 24 bits. Only the first two depths carry a colour table.
  for (int bitCount : {1, 8, 24}) {
    SCOPED_TRACE(bitCount);
    const std::vector<uint8_t> dib = packedDib({bitCount, 40, 6, square});
    const auto region = MaskRegionFromPackedDib(Plugin(), dib.data(), dib.size());
    // ASSERT rather than EXPECT, because the next line dereferences the region.
    ASSERT_NE(nullptr, region);
    EXPECT_EQ(qt::Region({1, 2, 4, 6}), *region);
  }
  EXPECT_EQ(blocksBefore, host.liveBlocks()) << "surfaces went back";
}

// The good picture is 8 bits and 4 x 4: a 40-byte header, 256 table entries of 4 bytes and 4 rows
// of 4 bytes, 1080 bytes in all. Each case breaks one thing.
TEST_F(MaskImage, MalformedHeadersGiveNoMaskAndReadNoPixels) {
  const std::vector<uint8_t> good = packedDib({8, 4, 4, [](int, int) { return true; }});
  using Edit = std::function<void(std::vector<uint8_t>&)>;
  // Writes the value's bytes in the machine's own order at a byte offset of the header, the same
  // way packedDib copies its header struct in. In "width x height past block", a width of 4000
  // wants 4000-byte rows, 16000 bytes of pixels against the 16 present.
  const auto field32 = [](std::size_t offset, uint32_t value) -> Edit {
    return [=](std::vector<uint8_t>& b) { std::memcpy(b.data() + offset, &value, 4); };
  };
  const auto field16 = [](std::size_t offset, uint16_t value) -> Edit {
    return [=](std::vector<uint8_t>& b) { std::memcpy(b.data() + offset, &value, 2); };
  };
  // clang-format off
  struct Case { const char* name; Edit edit; };
  // The offsets are those the case names give: 0 header size, 4 width, 8 height, 14 bit count, 32
  // colours used. "colours used 300" asks for more entries than an 8-bit table holds.
  const Case cases[] = {
      {"header size 0",             field32(0, 0)},
      {"header size 16",            field32(0, 16)},
      {"bit count 3",               field16(14, 3)},
      {"colours used 300",          field32(32, 300)},
      {"width x height past block", field32(4, 4000)},
      {"height 0",                  field32(8, 0)},
      {"negative width",            field32(4, uint32_t(-4))},
      {"block cut",                 [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
  };
  // clang-format on
  ASSERT_TRUE(CheckPackedDib(good.data(), good.size()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case edits a fresh copy of the good block, so every case breaks exactly one field.
    std::vector<uint8_t> dib = good;
    c.edit(dib);
    // The checker and the region builder must both refuse: a null region here means the builder
    // stopped before reading any pixel.
    EXPECT_FALSE(CheckPackedDib(dib.data(), dib.size()));
    EXPECT_EQ(nullptr, MaskRegionFromPackedDib(Plugin(), dib.data(), dib.size()));
  }
}

// Case one: a 320 x 240 box in a 100 x 100 target scales to 100 x 75. It is centred down by (100 -
// 75) / 2 = 12, giving bottom 12 + 75 = 87. Case two is the same box on its side. An empty box
// takes the whole target.
TEST(FitRect, KeepsTheAspectAndCentresInTheTarget) {
  // clang-format off
  struct Case { qt::Rect target, box, fitted; };
  const Case cases[] = {
      {{0, 0, 100, 100},  {0, 0, 240, 320},   {12, 0, 87, 100}},
      {{0, 0, 100, 100},  {0, 0, 320, 240},   {0, 12, 100, 87}},
      {{10, 20, 70, 140}, {-60, -80, 60, 80}, {0, 20, 60, 100}},
      {{0, 0, 50, 50},    {0, 0, 0, 0},       {0, 0, 50, 50}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // FitRect rewrites its second argument in place, so each case works on a copy of its box.
    qt::Rect box = c.box;
    FitRect(c.target, box);
    EXPECT_EQ(c.fitted, box);
  }
}

}  // namespace

namespace {

using namespace cinebox;

// The host kind is set before InitPlugin, so the plugin starts on a kind-0 host, where a mask
// member is given by its number alone.
struct MaskImageKindZero : cineboxtest::CineboxHost {
  void SetUp() override {
    CineboxHost::SetUp();
    host.setKind(host::ModletHost::Kind::KindZero);
    InitPlugin(host.callback());
    ASSERT_TRUE(Plugin().quickTimeReady());
  }
};

TEST_F(MaskImageKindZero, OneAndEightBitMaskMembersGiveTheirRegion) {
  // An L shape: columns 0 to 2 in rows 0 to 4, plus rows 0 to 1 out to column 8. That is the union
  // of rows 0..1 x columns 0..8 and rows 0..4 x columns 0..2.
  const auto frame = [](int x, int y) { return (x < 3 || y < 2) && x < 9 && y < 5; };
  const qt::Region expected = qt::Region({0, 0, 2, 9}) | qt::Region({0, 0, 5, 3});
  // Pre-incremented, so the 1-bit picture is member 1 and the 8-bit one member 2. Neither pass
  // sees the other's picture.
  int number = 0;
  for (int bitCount : {1, 8}) {
    SCOPED_TRACE(bitCount);
    host.setMemberPicture(++number, packedDib({bitCount, 12, 6, frame}));
    // A new record per depth, so the mask starts unset and the first GetMaskRegion must give null.
    MemberMedia media(Plugin(), nullptr);
    EXPECT_EQ(nullptr, media.GetMaskRegion()) << "no mask member yet";
    media.SetMaskMemberNumber(number);
    const auto region = media.GetMaskRegion();
    ASSERT_NE(nullptr, region);
    EXPECT_EQ(expected, *region);
    // Compares the pointers, not the regions: the settings hold the very region object the record
    // handed out.
    EXPECT_EQ(region, media.settings().mask) << "players clip with the member's region";
    media.ClearMask();
    EXPECT_EQ(nullptr, media.GetMaskRegion());
  }
  // Member 99 was never given a picture.
  MemberMedia unknown(Plugin(), nullptr);
  unknown.SetMaskMemberNumber(99);
  EXPECT_EQ(nullptr, unknown.GetMaskRegion()) << "a member without picture gives no mask";
}

}  // namespace

namespace {

using namespace cinebox;
using cinebox::test::testMovie;

// On a scripting host the mask is a member value; the asset keeps the member's stored id.
struct MaskImageKindOne : cinebox::test::AssetFixture {
  // Every test here starts with bars.mov linked to the asset, so the mask property is set on a
  // real member.
  void SetUp() override {
    AssetFixture::SetUp();
    link(testMovie("bars.mov"));
  }
  // Asks the host for a value naming member `number` of the picture cast.
  modlet::HostValue member(std::int32_t number) {
    modlet::HostValue v{};
    host.memberValue(host::kPictureCastLib, number, &v);
    return v;
  }
  modlet::HostValue text(const char* words) {
    modlet::HostValue v{};
    host.values()->ops->fromText(host.values(), words, &v);
    return v;
  }
};

// Same L shape as the kind-0 test, but the region is also moved by each member's registration
// point.
TEST_F(MaskImageKindOne, OneAndEightBitMaskMembersGiveTheirRegionMovedByTheRegPoint) {
  const auto frame = [](int x, int y) { return (x < 3 || y < 2) && x < 9 && y < 5; };
  const qt::Region drawn = qt::Region({0, 0, 2, 9}) | qt::Region({0, 0, 5, 3});
  // clang-format off
  struct Case { int bitCount; modlet::HostPoint regPoint; };
  const Case cases[] = {{1, {0, 0}}, {1, {2, 5}}, {8, {0, 0}}, {8, {-1, 3}}};
  // clang-format on
  std::int32_t number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bitCount << " bits, regPoint " << c.regPoint.h << ","
                                    << c.regPoint.v);
    host.setMemberPicture(++number, packedDib({c.bitCount, 12, 6, frame}), c.regPoint);
    ASSERT_EQ(modlet::kOk, set(kSymMask, member(number)));
    EXPECT_EQ("(member " + std::to_string(number) + " of castLib 1)", get(kSymMask));
    // The reference count is read before the lookup and checked after it. The lookup must give
    // back every member, cast and value reference it takes.
    const int references = host.outstandingReferences();
    const auto region = media().GetMaskRegion();
    ASSERT_NE(nullptr, region);
    qt::Region expected = drawn;
    // The reg point becomes the region's origin. With (2, 5), every drawn pixel moves 2 to the
    // left and 5 up.
    expected.offset(-c.regPoint.h, -c.regPoint.v);
    EXPECT_EQ(expected, *region);
    EXPECT_EQ(region, media().settings().mask) << "players clip with the member's region";
    EXPECT_EQ(references, host.outstandingReferences()) << "member, cast and values given back";
  }
  // Setting integer 0 clears the mask: the property reads back "void" and no region remains.
  ASSERT_EQ(modlet::kOk, set(kSymMask, integer(0)));
  EXPECT_EQ("void", get(kSymMask));
  EXPECT_EQ(nullptr, media().GetMaskRegion());
}

TEST_F(MaskImageKindOne, ValuesAndMembersThatGiveNoPictureGiveNoMask) {
  std::vector<std::uint8_t> malformed = packedDib({8, 4, 4, [](int, int) { return true; }});
  // Byte 0 is the low byte of the header size, so 40 becomes 16. The header-check test shows the
  // checker refuses a size of 16.
  malformed[0] = 16;  // header size
  host.setMemberPicture(2, malformed);

  // Setting a member whose picture fails the check still succeeds. Only the region comes out null.
  ASSERT_EQ(modlet::kOk, set(kSymMask, member(2)));
  EXPECT_EQ(nullptr, media().GetMaskRegion()) << "a malformed picture";
  ASSERT_EQ(modlet::kOk, set(kSymMask, member(9)));
  EXPECT_EQ(nullptr, media().GetMaskRegion()) << "a member without picture";

  ASSERT_EQ(modlet::kOk, set(kSymMask, integer(0)));
  EXPECT_EQ(modlet::kWrongValueType, set(kSymMask, text("bars"))) << "a text names no member";
  EXPECT_FALSE(media().flag(kFlagMaskMember));
  // On this host kind a number is accepted with kOk but names no member, so the mask-member flag
  // stays clear.
  EXPECT_EQ(modlet::kOk, set(kSymMask, integer(2))) << "numbers name members on kind-0 hosts only";
  EXPECT_FALSE(media().flag(kFlagMaskMember));
}

TEST_F(MaskImageKindOne, WithoutTheHostsMemberInterfacesNothingChanges) {
  host.setMemberPicture(2, packedDib({1, 8, 8, [](int, int) { return true; }}));
  ASSERT_EQ(modlet::kOk, set(kSymMask, member(2)));
  // With the cast interface withheld, the stored member can no longer be shown, so the getter
  // gives "void".
  host.withhold(modlet::kIidHostCast);
  EXPECT_EQ("void", get(kSymMask));
  // The cache is dropped so that GetMaskRegion has to go back to the host rather than return the
  // region built earlier.
  media().DiscardMaskCache();
  EXPECT_EQ(nullptr, media().GetMaskRegion());
  ASSERT_EQ(modlet::kOk, set(kSymMask, integer(0))) << "clearing needs no member interface";
  EXPECT_EQ(modlet::kNoSuchInterface, set(kSymMask, member(2)));
  EXPECT_FALSE(media().flag(kFlagMaskMember));

  host.withhold(modlet::kIidHostMembers);
  // Change flags are zeroed first, so the check below sees only what this set counts.
  site.setChangeFlags(0);
  EXPECT_EQ(modlet::kOk, set(kSymMask, member(2)));
  EXPECT_FALSE(media().flag(kFlagMaskMember));
  EXPECT_EQ(0u, site.changeFlags()) << "no change counted";
}

}  // namespace

// The scripting host's cast: member values, references and stored ids, picture members, and the
// packed DIBs made from picture files.
#include <QImage>

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>
#include <scratch_files.h>

#include "gdi/gdi.h"
#include "host/global_memory.h"
#include "host/modlet_host.h"
#include "host/picture_member.h"

namespace {

using host::ModletHost;

// The colour of pixel (x, y), counted from the top, of a bottom-up 1- or 8-bit packed DIB.
QRgb colourAt(const std::vector<std::uint8_t>& dib, int x, int y) {
  // Follows the packed-DIB layout: the header, then clrUsed four-byte table entries, then
  // bottom-up rows padded to four bytes. Example: width 12 gives rows of (12+31)/32*4 = 4 bytes at
  // 1 bit and (96+31)/32*4 = 12 bytes at 8 bits. The top row, y = 0, is stored last, as row 5 of
  // 6.
  gdi::BitmapInfoHeader h;
  std::memcpy(&h, dib.data(), sizeof h);
  const auto* table = reinterpret_cast<const gdi::RgbQuad*>(dib.data() + h.size);
  const std::size_t rowBytes = std::size_t(h.width * h.bitCount + 31) / 32 * 4;
  const std::uint8_t* row = dib.data() + h.size + h.clrUsed * 4 + std::size_t(h.height - 1 - y) * rowBytes;
  // At 1 bit the leftmost pixel is the byte's most significant bit.
  const int index = h.bitCount == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
  return qRgb(table[index].red, table[index].green, table[index].blue);
}

TEST(PictureMembers, PicturesBecomeOneBitWhenBlackAndWhiteElseEightBit) {
  // An L shape made of the three left columns and the two top rows, inside a 9 by 5 corner of the
  // 12 by 6 picture.
  const auto inFrame = [](int x, int y) { return (x < 3 || y < 2) && x < 9 && y < 5; };
  // clang-format off
  struct Case { const char* name; QRgb dark, light; int bitCount; QRgb seenDark, seenLight; };
  // A transparent light colour reads back as white in the one-bit case. Colours other than black
  // and white give an eight-bit DIB. Every case has a two-entry table.
  const Case cases[] = {
      {"black on white",       qRgb(0, 0, 0),    qRgb(255, 255, 255), 1, qRgb(0, 0, 0),    qRgb(255, 255, 255)},
      {"black on transparent", qRgb(0, 0, 0),    qRgba(9, 9, 9, 0),   1, qRgb(0, 0, 0),    qRgb(255, 255, 255)},
      {"two greys",            qRgb(40, 40, 40), qRgb(220, 200, 10), 8, qRgb(40, 40, 40), qRgb(220, 200, 10)},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image(12, 6, QImage::Format_ARGB32);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 12; ++x) image.setPixel(x, y, inFrame(x, y) ? c.dark : c.light);
    // Every case overwrites the same scratch file.
    const std::string file = testmain::scratch("picture.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(file), "PNG"));

    const std::optional<std::vector<std::uint8_t>> dib = host::PackedDibFromImageFile(file);
    ASSERT_TRUE(dib);
    gdi::BitmapInfoHeader h;
    std::memcpy(&h, dib->data(), sizeof h);
    EXPECT_EQ(40u, h.size);
    EXPECT_EQ(12, h.width);
    EXPECT_EQ(6, h.height) << "bottom-up rows";
    EXPECT_EQ(c.bitCount, h.bitCount);
    EXPECT_EQ(2u, h.clrUsed);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 12; ++x)
        ASSERT_EQ(inFrame(x, y) ? c.seenDark : c.seenLight, colourAt(*dib, x, y)) << x << "," << y;
  }
  // A file holding no picture and a file that does not exist both give no DIB.
  std::ofstream(testmain::scratch("words.png")) << "no picture";
  EXPECT_FALSE(host::PackedDibFromImageFile(testmain::scratch("words.png").string()));
  EXPECT_FALSE(host::PackedDibFromImageFile(testmain::scratch("absent.png").string()));
}

// Any result but kOk yields null, whatever out was set to.
template <typename Face, typename From>
Face* query(From* object, const modlet::Guid& iid) {
  void* out = nullptr;
  return object->ops->queryInterface(object, &iid, &out) == modlet::kOk ? static_cast<Face*>(out) : nullptr;
}

struct HostCast : testing::Test {
  ModletHost host;
  modlet::HostValues* values = host.values();
  modlet::Symbol symbol(const char* name) {
    modlet::Symbol s = 0;
    values->ops->symbolOfText(values, name, &s);
    return s;
  }
};

// A member value goes to a reference, then a stored id, then back again, and must describe the
// same member at the end.
TEST_F(HostCast, MemberValuesReferencesAndStoredIdsRoundTrip) {
  auto* members = query<modlet::HostMembers>(host.callback(), modlet::kIidHostMembers);
  ASSERT_NE(nullptr, members);
  modlet::HostStage* castObject = nullptr;
  host.scripting()->ops->stage(host.scripting(), &castObject);
  auto* cast = query<modlet::HostCast>(castObject, modlet::kIidHostCast);
  ASSERT_NE(nullptr, cast) << "the scripting host's cast object answers the cast interface";

  modlet::HostValue value{};
  host.memberValue(2, 31, &value);
  EXPECT_EQ("(member 31 of castLib 2)", host::describeValue(values, value));
  modlet::HostMemberRef ref{};
  ASSERT_EQ(modlet::kOk, members->ops->valueToReference(members, &value, &ref));
  modlet::StoredMemberId id{};
  ASSERT_EQ(modlet::kOk, cast->ops->referenceToStoredId(cast, &ref, &id));
  modlet::HostMemberRef again{};
  ASSERT_EQ(modlet::kOk, cast->ops->storedIdToReference(cast, &id, &again));
  modlet::HostValue back{};
  ASSERT_EQ(modlet::kOk, members->ops->referenceToValue(members, &again, &back));
  EXPECT_EQ("(member 31 of castLib 2)", host::describeValue(values, back));

  modlet::HostValue number{};
  values->ops->fromInteger(values, 31, &number);
  // An integer is refused as a member value.
  EXPECT_EQ(modlet::kWrongValueType, members->ops->valueToReference(members, &number, &ref));
  const modlet::StoredMemberId zeros{};
  EXPECT_EQ(modlet::kBadArgument, cast->ops->storedIdToReference(cast, &zeros, &ref)) << "an id of no member";

  // Each object obtained above is released once, which the zero count of outstanding references
  // then checks.
  cast->ops->release(cast);
  castObject->ops->release(castObject);
  members->ops->release(members);
  EXPECT_EQ(0, host.outstandingReferences());
}

TEST_F(HostCast, PictureMembersGiveTheirRegPointAndTheirPictureAsAGlobalBlock) {
  const std::vector<std::uint8_t> picture{1, 2, 3, 4, 5};
  // The registration point is given as (7, -3) and read back as v 7 and h -3.
  host.setMemberPicture(4, picture, {7, -3});
  auto* members = query<modlet::HostMembers>(host.callback(), modlet::kIidHostMembers);
  // Here the cast interface is asked of the callback itself, not of the stage object.
  auto* cast = query<modlet::HostCast>(host.callback(), modlet::kIidHostCast);
  ASSERT_TRUE(members && cast);
  modlet::HostMember* member = nullptr;
  const modlet::HostMemberRef absent{{host::kPictureCastLib, 5}}, present{{host::kPictureCastLib, 4}};
  // Member 5 was never set, so the lookup fails and leaves member null.
  EXPECT_EQ(modlet::kBadArgument, cast->ops->member(cast, &absent, &member));
  EXPECT_EQ(nullptr, member);
  ASSERT_EQ(modlet::kOk, cast->ops->member(cast, &present, &member));

  modlet::HostValue regPoint{};
  ASSERT_EQ(modlet::kOk, member->ops->property(member, symbol("REGPOINT"), &regPoint));
  modlet::HostPoint point{};
  ASSERT_EQ(modlet::kOk, values->ops->toPoint(values, &regPoint, &point));
  EXPECT_EQ(7, point.v);
  EXPECT_EQ(-3, point.h);

  modlet::HostMediaRequest request{};
  // A text request in the same format is refused; only the Image request yields the picture.
  ASSERT_EQ(modlet::kOk, members->ops->mediaRequest(members, symbol("text"), symbol("winDIB"), &request));
  EXPECT_EQ(modlet::kBadArgument, member->ops->media(member, &request)) << "pictures only";
  ASSERT_EQ(modlet::kOk, members->ops->mediaRequest(members, symbol("Image"), symbol("winDIB"), &request));
  ASSERT_EQ(modlet::kOk, member->ops->media(member, &request));
  const host::HGLOBAL block = host::HGLOBAL(request.media);
  // The block holds exactly the stored bytes, five here.
  ASSERT_EQ(picture.size(), host::GlobalSize(block));
  EXPECT_EQ(0, std::memcmp(picture.data(), host::GlobalLock(block), picture.size()));
  host::GlobalUnlock(block);
  // Releasing the media clears request.media.
  EXPECT_EQ(modlet::kOk, members->ops->releaseMedia(members, &request));
  EXPECT_EQ(0u, request.media);

  member->ops->release(member);
  cast->ops->release(cast);
  members->ops->release(members);
  EXPECT_EQ(0, host.outstandingReferences());

  // Switching the host to kind zero withdraws the members interface.
  host.setKind(ModletHost::Kind::KindZero);
  void* out = nullptr;
  EXPECT_EQ(modlet::kNoSuchInterface,
            host.callback()->ops->queryInterface(host.callback(), &modlet::kIidHostMembers, &out))
      << "a kind-0 host names members by number";
}

}  // namespace

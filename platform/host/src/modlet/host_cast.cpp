// The cast of a scripting host: member values, references and stored ids turned into one another,
// and the picture members a Modlet reads masks from (regPoint, media #Image as #winDIB).
#include <cstring>

#include "core/ascii.h"
#include "host/global_memory.h"
#include "host_impl.h"

namespace host {

namespace {

// A stored id: "CAST", the cast library and the member number (big-endian), then zeros.
constexpr std::uint8_t kStoredIdTag[4] = {'C', 'A', 'S', 'T'};

// Most significant byte first: 0x01020304 gives 01 02 03 04. A negative value goes through its
// unsigned form, so -1 gives FF FF FF FF, and bigEndian reads that back as -1.
void putBigEndian(std::uint8_t* at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = std::uint8_t(std::uint32_t(value) >> (24 - 8 * i));
}
std::int32_t bigEndian(const std::uint8_t* at) {
  return std::int32_t(std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 |
                      at[3]);
}

// The picture behind a reference, or null when it names no picture member.
const PictureMember* pictureOf(ModletHost::Impl* impl, const modlet::HostMemberRef& ref) {
  // Only a reference whose first word is kPictureCastLib is looked up; the owner's memberPicture
  // decides by the member number in the second word.
  if (ref.words[0] != std::uintptr_t(kPictureCastLib)) return nullptr;
  return impl->owner->memberPicture(std::int32_t(ref.words[1]));
}

// A counted member for one picture. Deleting it on the last release does not free the picture,
// which must outlive the member.
struct MemberObject : CountedObject<modlet::HostMember> {
  const PictureMember* picture;
};

MemberObject* memberObject(modlet::HostMember* self) {
  return reinterpret_cast<MemberObject*>(self);
}

// Only "regPoint", in any ASCII case, is answered. Out is zeroed first, so a property that is not
// handled leaves an empty value.
modlet::Result memberProperty(modlet::HostMember* self, modlet::Symbol property, modlet::HostValue* out) {
  if (!out) return modlet::kBadArgument;
  std::memset(out, 0, sizeof *out);
  if (!core::sameAsciiText(memberObject(self)->impl->symbolText(property), "regPoint"))
    return modlet::kPropertyNotHandled;
  ValueRep* v = rep(out);
  v->type = kPoint;
  v->point = memberObject(self)->picture->regPoint;
  return modlet::kOk;
}

// Only #Image in #winDIB form is served. The block is a new copy of the packed DIB, and the caller
// gives it back through releaseMedia.
modlet::Result memberMedia(modlet::HostMember* self, modlet::HostMediaRequest* request) {
  if (!request) return modlet::kBadArgument;
  ModletHost::Impl* impl = memberObject(self)->impl;
  if (!core::sameAsciiText(impl->symbolText(request->what), "Image") ||
      !core::sameAsciiText(impl->symbolText(request->format), "winDIB"))
    return modlet::kBadArgument;
  return pictureBlock(*memberObject(self)->picture, &request->media);
}

// Slots not set here stay null.
const modlet::HostMemberOps kMemberOps = [] {
  modlet::HostMemberOps ops{};
  ops.queryInterface = countedQuery;
  ops.addRef = countedAddRef;
  ops.release = countedRelease<MemberObject>;
  ops.property = memberProperty;
  ops.media = memberMedia;
  return ops;
}();

// A member object is made only for a reference to a picture member. Each one adds to
// impl->outstanding.
modlet::Result castMember(modlet::HostCast* self, const modlet::HostMemberRef* ref,
                          modlet::HostMember** out) {
  if (!out) return modlet::kBadArgument;
  *out = nullptr;
  ModletHost::Impl* impl = implOf(self);
  const PictureMember* picture = ref ? pictureOf(impl, *ref) : nullptr;
  if (!picture) return modlet::kBadArgument;
  auto* member = new MemberObject;
  member->face.ops = &kMemberOps;
  member->impl = impl;
  member->picture = picture;
  ++impl->outstanding;
  *out = &member->face;
  return modlet::kOk;
}

// Layout: bytes 0-3 hold the tag, 4-7 the cast library and 8-11 the member. Example: the tag then
// 00 00 00 02 and 00 00 00 05 gives words {2, 5}. A wrong tag is rejected and out is left zeroed.
modlet::Result storedIdToReference(modlet::HostCast*, const modlet::StoredMemberId* id,
                                   modlet::HostMemberRef* out) {
  if (!id || !out) return modlet::kBadArgument;
  *out = {};
  if (std::memcmp(id->bytes, kStoredIdTag, sizeof kStoredIdTag) != 0) return modlet::kBadArgument;
  out->words[0] = std::uintptr_t(bigEndian(id->bytes + 4));
  out->words[1] = std::uintptr_t(bigEndian(id->bytes + 8));
  return modlet::kOk;
}

// The inverse of storedIdToReference. Each word is cut to 32 bits, and every byte after byte 11
// stays zero from the reset.
modlet::Result referenceToStoredId(modlet::HostCast*, const modlet::HostMemberRef* ref,
                                   modlet::StoredMemberId* out) {
  if (!ref || !out) return modlet::kBadArgument;
  *out = {};
  std::memcpy(out->bytes, kStoredIdTag, sizeof kStoredIdTag);
  putBigEndian(out->bytes + 4, std::int32_t(ref->words[0]));
  putBigEndian(out->bytes + 8, std::int32_t(ref->words[1]));
  return modlet::kOk;
}

// Only values of type kMember convert; any other type gives kWrongValueType.
modlet::Result valueToReference(modlet::HostMembers*, const modlet::HostValue* value,
                                modlet::HostMemberRef* out) {
  if (!value || !out) return modlet::kBadArgument;
  *out = {};
  if (rep(value)->type != kMember) return modlet::kWrongValueType;
  out->words[0] = std::uintptr_t(rep(value)->member.castLib);
  out->words[1] = std::uintptr_t(rep(value)->member.member);
  return modlet::kOk;
}

// Always kOk: any cast library and member number become a member value, whether or not such a
// member exists.
modlet::Result referenceToValue(modlet::HostMembers* self, const modlet::HostMemberRef* ref,
                                modlet::HostValue* out) {
  if (!ref || !out) return modlet::kBadArgument;
  implOf(self)->owner->memberValue(std::int32_t(ref->words[0]), std::int32_t(ref->words[1]), out);
  return modlet::kOk;
}

// media starts at 0; the member's media call then writes the block handle into it.
modlet::Result mediaRequest(modlet::HostMembers*, modlet::Symbol what, modlet::Symbol format,
                            modlet::HostMediaRequest* out) {
  if (!out) return modlet::kBadArgument;
  *out = {what, format, 0};
  return modlet::kOk;
}

// GlobalFree ignores a handle without a block header, zero included. Resetting media makes a
// second release free nothing.
modlet::Result releaseMedia(modlet::HostMembers*, modlet::HostMediaRequest* request) {
  if (!request) return modlet::kBadArgument;
  GlobalFree(request->media);
  request->media = 0;
  return modlet::kOk;
}

}  // namespace

// Positional: the order must follow the fields of HostMembersOps.
const modlet::HostMembersOps kMembersOps = {commonQuery,      commonAddRef, commonRelease, valueToReference,
                                            referenceToValue, mediaRequest, releaseMedia};

const modlet::HostCastOps kCastOps = [] {
  modlet::HostCastOps ops{};
  ops.queryInterface = commonQuery;
  ops.addRef = commonAddRef;
  ops.release = commonRelease;
  ops.member = castMember;
  ops.storedIdToReference = storedIdToReference;
  ops.referenceToStoredId = referenceToStoredId;
  return ops;
}();

// On failure *block is 0 and kOutOfMemory is returned. An empty DIB still gets a handle (a header
// with size 0), since the allocation includes the header.
modlet::Result pictureBlock(const PictureMember& picture, std::uintptr_t* block) {
  *block = GlobalAlloc(kGmemMoveable, picture.packedDib.size());
  if (!*block) return modlet::kOutOfMemory;
  std::memcpy(GlobalLock(*block), picture.packedDib.data(), picture.packedDib.size());
  GlobalUnlock(*block);
  return modlet::kOk;
}

// The whole value is zeroed before the type is set, so no field from an earlier value survives.
void ModletHost::memberValue(std::int32_t castLib, std::int32_t member, modlet::HostValue* out) {
  std::memset(out, 0, sizeof *out);
  ValueRep* v = rep(out);
  v->type = kMember;
  v->member = {castLib, member};
}

}  // namespace host

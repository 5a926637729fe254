#include "stored_member_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "member_media.h"
#include "movie_files.h"

namespace cinebox {

// ---- byte streams ----------------------------------------------------------------------------

modlet::Result HostByteStream::read(void* buffer, std::uint32_t count) {
  return stream_->ops->read(stream_, buffer, count, nullptr);
}

modlet::Result HostByteStream::write(const void* buffer, std::uint32_t count) {
  return stream_->ops->write(stream_, buffer, count, nullptr);
}

modlet::Result MemoryByteStream::read(void* buffer, std::uint32_t count) {
  if (remaining() < count) {
    position_ = bytes_.size();
    return modlet::kBadArgument;
  }
  std::memcpy(buffer, bytes_.data() + position_, count);
  position_ += count;
  return modlet::kOk;
}

modlet::Result MemoryByteStream::write(const void* buffer, std::uint32_t count) {
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  bytes_.insert(bytes_.end(), bytes, bytes + count);
  return modlet::kOk;
}

namespace {

// ---- big-endian fields -----------------------------------------------------------------------

// Keeps the first failure; later writes are skipped.
class FieldWriter {
 public:
  explicit FieldWriter(StoredByteStream& out) : out_(out) {}
  void u16(std::uint16_t v) { bytes({std::uint8_t(v >> 8), std::uint8_t(v)}); }
  void i16(std::int16_t v) { u16(std::uint16_t(v)); }
  void u32(std::uint32_t v) {
    bytes({std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
  }
  void i32(std::int32_t v) { u32(std::uint32_t(v)); }
  // Whole part and ten-thousandths, each truncated and kept within 32 bits.
  void fixed(double x) {
    const double whole = std::trunc(x);
    i32(clampInt(whole));
    i32(clampInt(std::trunc((x - whole) * 10000.0)));
  }
  modlet::Result result() const { return result_; }

 private:
  static std::int32_t clampInt(double v) {
    if (std::isnan(v)) return 0;
    return std::int32_t(std::clamp(v, double(std::numeric_limits<std::int32_t>::min()),
                                   double(std::numeric_limits<std::int32_t>::max())));
  }
  void bytes(std::initializer_list<std::uint8_t> b) {
    if (result_ == modlet::kOk) result_ = out_.write(b.begin(), std::uint32_t(b.size()));
  }
  StoredByteStream& out_;
  modlet::Result result_ = modlet::kOk;
};

// Keeps the first failure; reads after it give 0.
class FieldReader {
 public:
  explicit FieldReader(StoredByteStream& in) : in_(in) {}
  std::int16_t i16() {
    std::uint8_t b[2] = {};
    read(b, 2);
    return std::int16_t(b[0] << 8 | b[1]);
  }
  std::int32_t i32() {
    std::uint8_t b[4] = {};
    read(b, 4);
    return std::int32_t(std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3]);
  }
  double fixed() {
    const std::int32_t whole = i32();
    const std::int32_t fraction = i32();
    return fraction * 0.0001 + whole;
  }
  // A length-prefixed text: at most 255 bytes are taken, the rest stays in the stream; a negative
  // length reads as empty.
  std::string shortText() {
    const std::int32_t length = std::clamp(i32(), 0, 255);
    std::string text(std::size_t(length), '\0');
    read(text.data(), std::uint32_t(length));
    return text;
  }
  void raw(void* buffer, std::uint32_t count) { read(buffer, count); }
  bool ok() const { return result_ == modlet::kOk; }

 private:
  void read(void* buffer, std::uint32_t count) {
    if (count == 0) return;
    if (result_ == modlet::kOk) result_ = in_.read(buffer, count);
    if (result_ != modlet::kOk) std::memset(buffer, 0, count);
  }
  StoredByteStream& in_;
  modlet::Result result_ = modlet::kOk;
};

constexpr std::int16_t kFirstCurrentVersion = 0x1008;
constexpr std::int16_t kFixedRotationVersion = 0x1102;
constexpr std::int16_t kStreamingKeptVersion = 0x1103;
constexpr std::int16_t kControllerHeightVersion = 0x1104;
constexpr std::int16_t kOldExtraValueAfter = 0x1005;
constexpr std::int16_t kOldMaskNumberVersion = 0x1007;

// Old flag word bits and the member flags they stand for.
struct OldFlagBit {
  int bit;
  std::uint32_t flag;
};
// clang-format off
constexpr OldFlagBit kOldFlagBits[] = {
    {0, kFlagController}, {1, kFlagCrop},  {2, kFlagCenter},        {4, kFlagDirectToStage},
    {7, kFlagLoop},       {8, kFlagPausedAtStart}, {9, kFlagSound}, {13, kFlagVideo},
};
// clang-format on
constexpr int kOldBitMask = 3;
constexpr int kOldBitInvertMask = 5;

modlet::Result readCurrentLayout(MemberMedia& member, FieldReader& in, std::int16_t version) {
  MemberMedia::StoredFields f = member.storedFields();
  f.flags = std::uint32_t(in.i32());
  f.frameRate = in.i32();
  f.scaleH = in.fixed();
  f.scaleV = in.fixed();
  f.translateH = in.i32();
  f.translateV = in.i32();
  f.rotation = version < kFixedRotationVersion ? double(in.i32()) : in.fixed();
  f.naturalBox.left = in.i16();
  f.naturalBox.top = in.i16();
  f.naturalBox.right = in.i16();
  f.naturalBox.bottom = in.i16();
  const bool withHeight = version >= kControllerHeightVersion;
  if (withHeight) f.controllerHeight = in.i16();
  if (!in.ok()) return modlet::kBadArgument;
  member.restoreStoredFields(f, withHeight);
  if (version < kStreamingKeptVersion) member.SetStreaming(false);
  return modlet::kOk;
}

modlet::Result readOldLayout(MemberMedia& member, FieldReader& in, std::int16_t version,
                             const StoredReadHost& host) {
  const std::uint16_t oldFlags = std::uint16_t(in.i16());
  for (int i = 0; i < 3; ++i) in.i16();
  const std::int32_t frameRate = in.i32();
  const std::string fileName = in.shortText();
  const bool preload = in.i32() != 0;
  const std::int32_t scaleHWhole = in.i32();
  const double scaleH = scaleHWhole + in.i32() * 0.01;
  const std::int32_t scaleVWhole = in.i32();
  const double scaleV = scaleVWhole + in.i32() * 0.01;
  const std::int32_t translateH = in.i32();
  const std::int32_t translateV = in.i32();
  const std::int32_t rotation = in.i32();
  StoredMemberId maskId;
  in.raw(maskId.bytes, sizeof maskId.bytes);
  if (version > kOldExtraValueAfter) in.i32();
  const std::int32_t maskNumber = version >= kOldMaskNumberVersion ? in.i32() : member.maskMemberNumber();
  if (!in.ok()) return modlet::kBadArgument;

  member.restoreOldFields(frameRate, scaleH, scaleV, translateH, translateV, rotation, maskId, maskNumber);
  const bool notices = member.SetNotify(false);
  for (const OldFlagBit& b : kOldFlagBits) member.SetFlag(b.flag, (oldFlags >> b.bit) & 1);
  member.SetInvertMask((oldFlags >> kOldBitInvertMask) & 1);
  member.SetFlag(kFlagPreload, preload);
  member.SetMaskFollowsInvert(false);
  member.SetStreaming(false);
  if ((oldFlags >> kOldBitMask) & 1) {
    if (host.hostKind == 1) member.SetMaskMember(maskId);
    if (host.hostKind == 0 && version >= kOldMaskNumberVersion) member.SetMaskMemberNumber(maskNumber);
  }
  if (modlet::HostMediaFile* file = member.mediaFile()) {
    file->ops->useStreaming(file, 0);
    SetMediaFilePath(member.callback(), file, fileName);
    file->ops->reload(file, 1);
  }
  member.SetNotify(notices);
  return modlet::kOk;
}

}  // namespace

modlet::Result WriteRecordPart(const MemberMedia& member, StoredByteStream& out) {
  const MemberMedia::StoredFields f = member.storedFields();
  FieldWriter w(out);
  w.u16(kStoredRecordVersion);
  w.u32(f.flags);
  w.i32(f.frameRate);
  w.fixed(f.scaleH);
  w.fixed(f.scaleV);
  w.i32(f.translateH);
  w.i32(f.translateV);
  w.fixed(f.rotation);
  w.i16(f.naturalBox.left);
  w.i16(f.naturalBox.top);
  w.i16(f.naturalBox.right);
  w.i16(f.naturalBox.bottom);
  w.i16(f.controllerHeight);
  return w.result();
}

modlet::Result ReadRecordPart(MemberMedia& member, StoredByteStream& in, const StoredReadHost& host) {
  FieldReader reader(in);
  const std::int16_t version = reader.i16();
  if (!reader.ok()) return modlet::kBadArgument;
  if (version >= kFirstCurrentVersion) return readCurrentLayout(member, reader, version);
  if ((std::uint16_t(version) & 0xFF00) > 0x1000) return modlet::kBadArgument;
  return readOldLayout(member, reader, version, host);
}

modlet::Result WriteStoredData(MemberMedia* member, modlet::HostStream* stream, bool ready) {
  modlet::Result r = stream->ops->open(stream, modlet::kStreamWrite, 0);
  if (r != modlet::kOk) return r;
  HostByteStream out(stream);
  FieldWriter format(out);
  format.u16(kStoredFormatVersion);
  r = format.result();
  if (r == modlet::kOk && ready && member) {
    if (member->state() & kStateEditedMovie) SaveEditedMovie(*member);
    r = WriteRecordPart(*member, out);
  }
  const modlet::Result closed = stream->ops->close(stream);
  return r != modlet::kOk ? r : closed;
}

modlet::Result ReadStoredData(MemberMedia* member, modlet::HostStream* stream, const StoredReadContext& context) {
  modlet::Result r = stream->ops->open(stream, modlet::kStreamRead, 0);
  if (r != modlet::kOk) return r;
  HostByteStream in(stream);
  FieldReader reader(in);
  const std::uint16_t format = std::uint16_t(reader.i16());
  if (!reader.ok()) return modlet::kBadArgument;
  if ((format & 0xFF00) > kStoredFormatVersion) return modlet::kNewerData;
  if (!context.ready || !member) return modlet::kOk;
  // A record part the reader refuses leaves the member as it was; the load goes on.
  ReadRecordPart(*member, in, context.host);
  if (context.site) {
    const bool streaming = member->flag(kFlagStreaming) && context.quickTimeVersion >= 4.0;
    void* out = nullptr;
    r = context.site->ops->queryInterface(context.site, &modlet::kIidHostMediaFile, &out);
    if (r != modlet::kOk) return r;
    auto* file = static_cast<modlet::HostMediaFile*>(out);
    file->ops->useStreaming(file, streaming ? 1 : 0);
    file->ops->release(file);
  }
  return modlet::kOk;
}

}  // namespace cinebox

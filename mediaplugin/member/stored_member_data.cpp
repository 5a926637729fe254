/*
 * Saves a media member's stored record to a host stream and reads it back. WriteStoredData opens
 * the stream and writes the format word. When the member is ready, it then writes the newest
 * record layout through WriteRecordPart. ReadStoredData checks the format word, and ReadRecordPart
 * chooses the current or old layout from the record's own version word. Both layout readers pull
 * fields through FieldReader and check its error state before changing the member, so a short
 * record leaves the member as it was. After a read, the host media file is told whether to stream.
 */
#include "member/stored_member_data.h"

#include <string>

#include "member/media_stream.h"
#include "member/member_media.h"
#include "member/movie_files.h"

namespace cinebox {

namespace {

// Reads in order and remembers whether every read succeeded; a failed read gives 0.
class FieldReader {
 public:
  // Holds only a reference, so the stream must outlive the reader; failures are recorded by the
  // stream, not by the reader.
  explicit FieldReader(MediaStream& in) : in_(in) {}
  std::int16_t i16() {
    // Starts at 0 so that a read which does not fill it gives 0, as the class promises.
    std::int16_t v = 0;
    in_.readInt16(v);
    return v;
  }
  std::int32_t i32() {
    std::int32_t v = 0;
    in_.readInt32(v);
    return v;
  }
  double fixed() {
    double v = 0;
    in_.readFixedDouble(v);
    return v;
  }
  std::string shortText() {
    std::string text;
    in_.readShortText(text);
    return text;
  }
  void raw(std::uint8_t (&bytes)[16]) {
    // Taken over byte for byte: four words read without any byte-order change.
    for (int i = 0; i < 16; i += 4) {
      std::int32_t word = 0;
      in_.readInt32(word);
      // Takes each word most significant byte first: a word read as 0x0A0B0C0D fills four bytes
      // with 0A, 0B, 0C, 0D.
      const std::uint32_t big = std::uint32_t(word);
      for (int j = 0; j < 4; ++j) bytes[i + j] = std::uint8_t(big >> (24 - 8 * j));
    }
  }
  // Looks at the stream's first recorded error, so one failed read earlier in the sequence keeps
  // ok() false for all later checks.
  bool ok() const { return in_.firstError() == modlet::kOk; }

 private:
  MediaStream& in_;
};

// The current layout starts at 0x1008. Rotation is a whole number below 0x1102 and fixed-point
// from there. Below 0x1103, streaming is switched off on load. The controller height is present
// from 0x1104.
constexpr std::int16_t kFirstCurrentVersion = 0x1008;
constexpr std::int16_t kFixedRotationVersion = 0x1102;
constexpr std::int16_t kStreamingKeptVersion = 0x1103;
constexpr std::int16_t kControllerHeightVersion = 0x1104;
// Old layout: versions above 0x1005 carry an unused 32-bit value after the mask id, and a mask
// number follows from 0x1007.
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
// Bit 3 only gates whether the mask is restored, and bit 5 goes to SetInvertMask; neither appears
// in kOldFlagBits.
constexpr int kOldBitInvertMask = 5;

// Starts from the member's present fields, so anything this version lacks, such as controller
// height below 0x1104, keeps its value. Nothing is written back unless every read succeeded. The
// read order must match WriteRecordPart.
modlet::Result readCurrentLayout(MemberMedia& member, FieldReader& in, std::int16_t version) {
  MemberMedia::StoredFields f = member.storedFields();
  f.flags = std::uint32_t(in.i32());
  f.frameRate = in.i32();
  f.scaleH = in.fixed();
  f.scaleV = in.fixed();
  f.translateH = in.i32();
  f.translateV = in.i32();
  // Example: a 0x1101 record holds rotation 45 as the integer 45, read here as 45.0; from 0x1102
  // the fixed-point value is taken as is.
  f.rotation = version < kFixedRotationVersion ? double(in.i32()) : in.fixed();
  f.naturalBox.left = in.i16();
  f.naturalBox.top = in.i16();
  f.naturalBox.right = in.i16();
  f.naturalBox.bottom = in.i16();
  const bool withHeight = version >= kControllerHeightVersion;
  // withHeight is passed on as well, so restoreStoredFields can tell whether the height came from
  // the record.
  if (withHeight) f.controllerHeight = in.i16();
  if (!in.ok()) return modlet::kBadArgument;
  member.restoreStoredFields(f, withHeight);
  // Below 0x1103, whatever the flags word says about streaming is overridden with off.
  if (version < kStreamingKeptVersion) member.SetStreaming(false);
  return modlet::kOk;
}

// Reads every field into locals and changes the member only after the ok() check, so a short
// record refuses the load without side effects.
modlet::Result readOldLayout(MemberMedia& member, FieldReader& in, std::int16_t version,
                             const StoredReadHost& host) {
  const std::uint16_t oldFlags = std::uint16_t(in.i16());
  // Three 16-bit words after the flags are read and dropped to keep the position in step.
  for (int i = 0; i < 3; ++i) in.i16();
  const std::int32_t frameRate = in.i32();
  const std::string fileName = in.shortText();
  const bool preload = in.i32() != 0;
  const std::int32_t scaleHWhole = in.i32();
  // Scale comes as whole and hundredths: 1 and 50 give 1.5.
  const double scaleH = scaleHWhole + in.i32() * 0.01;
  const std::int32_t scaleVWhole = in.i32();
  const double scaleV = scaleVWhole + in.i32() * 0.01;
  const std::int32_t translateH = in.i32();
  const std::int32_t translateV = in.i32();
  const std::int32_t rotation = in.i32();
  StoredMemberId maskId;
  in.raw(maskId.bytes);
  if (version > kOldExtraValueAfter) in.i32();
  // Before 0x1007 no number is stored, so the member's own mask number is carried through.
  const std::int32_t maskNumber = version >= kOldMaskNumberVersion ? in.i32() : member.maskMemberNumber();
  if (!in.ok()) return modlet::kBadArgument;

  member.restoreOldFields(frameRate, scaleH, scaleV, translateH, translateV, rotation, maskId, maskNumber);
  // Notices stay off while the setters below run; the value SetNotify returned is handed back at
  // the end.
  const bool notices = member.SetNotify(false);
  // Example: old flags 0x0081 set controller (bit 0) and loop (bit 7) and clear each other listed
  // flag.
  for (const OldFlagBit& b : kOldFlagBits) member.SetFlag(b.flag, (oldFlags >> b.bit) & 1);
  member.SetInvertMask((oldFlags >> kOldBitInvertMask) & 1);
  member.SetFlag(kFlagPreload, preload);
  member.SetMaskFollowsInvert(false);
  member.SetStreaming(false);
  // A hostKind 1 host gets the 16-byte mask id. A hostKind 0 host gets the mask number, but only
  // from 0x1007, the first version where that number was read.
  if ((oldFlags >> kOldBitMask) & 1) {
    if (host.hostKind == 1) member.SetMaskMember(maskId);
    if (host.hostKind == 0 && version >= kOldMaskNumberVersion) member.SetMaskMemberNumber(maskNumber);
  }
  // Without a media file, the stored file name is not applied.
  if (modlet::HostMediaFile* file = member.mediaFile()) {
    file->ops->useStreaming(file, 0);
    SetMediaFilePath(member, fileName);
    file->ops->reload(file, 1);
  }
  member.SetNotify(notices);
  return modlet::kOk;
}

}  // namespace

// Writes kStoredRecordVersion and the fields in the order readCurrentLayout expects, and returns
// the stream's first error.
modlet::Result WriteRecordPart(const MemberMedia& member, MediaStream& out) {
  const MemberMedia::StoredFields f = member.storedFields();
  out.writeInt16(std::int16_t(kStoredRecordVersion))
      .writeInt32(std::int32_t(f.flags))
      .writeInt32(f.frameRate)
      .writeFixedDouble(f.scaleH)
      .writeFixedDouble(f.scaleV)
      .writeInt32(f.translateH)
      .writeInt32(f.translateV)
      .writeFixedDouble(f.rotation)
      .writeInt16(f.naturalBox.left)
      .writeInt16(f.naturalBox.top)
      .writeInt16(f.naturalBox.right)
      .writeInt16(f.naturalBox.bottom)
      .writeInt16(f.controllerHeight);
  return out.firstError();
}

// Refuses a record whose version word cannot be read.
modlet::Result ReadRecordPart(MemberMedia& member, MediaStream& in, const StoredReadHost& host) {
  FieldReader reader(in);
  const std::int16_t version = reader.i16();
  if (!reader.ok()) return modlet::kBadArgument;
  if (version >= kFirstCurrentVersion) return readCurrentLayout(member, reader, version);
  // Only versions below 0x1008 get here. As int16, a word with the top bit set is negative and
  // lands here too: 0xFFFF masks to 0xFF00, which is above 0x1000, so it is refused instead of
  // being read as old.
  if ((std::uint16_t(version) & 0xFF00) > 0x1000) return modlet::kBadArgument;
  return readOldLayout(member, reader, version, host);
}

// Without ready or without a member, only the 2-byte format word is written. Otherwise an edited
// movie is saved before the record is written.
modlet::Result WriteStoredData(MemberMedia* member, modlet::HostStream* stream, bool ready) {
  modlet::Result r = stream->ops->open(stream, modlet::kStreamWrite, 0);
  if (r != modlet::kOk) return r;
  {
    // The inner block ends this MediaStream before the host stream is closed.
    MediaStream out(stream, true);
    out.writeInt16(std::int16_t(kStoredFormatVersion));
    if (out.firstError() == modlet::kOk && ready && member) {
      if (member->state() & kStateEditedMovie) SaveEditedMovie(*member);
      WriteRecordPart(*member, out);
    }
    r = out.firstError();
  }
  const modlet::Result closed = stream->ops->close(stream);
  // close runs in every case once the open succeeded; a write error takes precedence over the
  // close result.
  return r != modlet::kOk ? r : closed;
}

modlet::Result ReadStoredData(MemberMedia* member, modlet::HostStream* stream,
                              const StoredReadContext& context) {
  modlet::Result r = stream->ops->open(stream, modlet::kStreamRead, 0);
  if (r != modlet::kOk) return r;
  MediaStream in(stream, true);
  std::int16_t format = 0;
  in.readInt16(format);
  if (in.firstError() != modlet::kOk) return in.firstError();
  // Only the high byte is compared: 0x11FF masks to 0x1100 and is read, while 0x1200 gives
  // kNewerData.
  if ((std::uint16_t(format) & 0xFF00) > kStoredFormatVersion) return modlet::kNewerData;
  // When not ready or without a member, the format check alone decides the result.
  if (!context.ready || !member) return modlet::kOk;
  // A record part the reader refuses leaves the member as it was; the load goes on.
  ReadRecordPart(*member, in, context.host);
  if (context.site) {
    // Streaming is asked for only when the flag is set and the QuickTime version is at least 4.0;
    // otherwise the file is told not to stream.
    const bool streaming = member->flag(kFlagStreaming) && context.quickTimeVersion >= 4.0;
    void* out = nullptr;
    r = context.site->ops->queryInterface(context.site, &modlet::kIidHostMediaFile, &out);
    if (r != modlet::kOk) return r;
    auto* file = static_cast<modlet::HostMediaFile*>(out);
    file->ops->useStreaming(file, streaming ? 1 : 0);
    // The interface from queryInterface is released as soon as the streaming choice is passed on.
    file->ops->release(file);
  }
  return modlet::kOk;
}

}  // namespace cinebox

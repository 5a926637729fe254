// A member's stored data: the 54-byte big-endian record a document keeps for a QuickTime member
// (format word, record version, flags, frame rate, scales, translations, rotation, natural box,
// controller height), and the reader of that record in its current and older layouts.
#pragma once

#include <cstdint>

#include <host/modlet_abi.h>

namespace cinebox {

class MediaStream;
class MemberMedia;

inline constexpr std::uint16_t kStoredFormatVersion = 0x1100;
inline constexpr std::uint16_t kStoredRecordVersion = 0x1104;
inline constexpr std::int32_t kStoredSize = 54;
inline constexpr std::int32_t kStoredSizeNotReady = 2;

// Everything after the format word; the first failing write's code.
modlet::Result WriteRecordPart(const MemberMedia& member, MediaStream& out);

// What the old layout's reader needs from the host.
struct StoredReadHost {
  std::int32_t hostKind = 1;
};
// Reads a record part into a scratch record and changes the member only when it is complete:
// 0x80040001 for a short read or a refused version, with the member as it was.
modlet::Result ReadRecordPart(MemberMedia& member, MediaStream& in, const StoredReadHost& host = {});

// The asset's slots 15 and 16 over a host stream.
modlet::Result WriteStoredData(MemberMedia* member, modlet::HostStream* stream, bool ready);
struct StoredReadContext {
  bool ready = true;
  StoredReadHost host;
  modlet::HostAssetSite* site = nullptr;
  double quickTimeVersion = 0;
};
modlet::Result ReadStoredData(MemberMedia* member, modlet::HostStream* stream,
                              const StoredReadContext& context);

}  // namespace cinebox

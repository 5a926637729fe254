// A growable list of 32-bit entries kept in host movable memory. A list whose construction got no
// handle (or no HostHandles) answers 0, -1 or kOutOfMemory and touches no memory.
#pragma once

#include <cstdint>

#include <host/modlet_abi.h>

namespace cinebox {

class HandleList {
 public:
  // The list's memory comes from the host's handles interface, asked of `host`.
  explicit HandleList(modlet::HostCallback* host);
  ~HandleList();
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;

  std::int32_t count() const { return count_; }
  // 0 for an index outside 0..count-1; the answer is also kept as the last item read.
  std::uint32_t get(std::int32_t index);
  // A failed growth drops the entry.
  void append(std::uint32_t entry);
  // n entries from start (n = -1, or reaching past the end: everything from start on). A start
  // outside 0..count or n below -1: kBadArgument; a failed shrink: kOutOfMemory.
  modlet::Result remove(std::int32_t start, std::int32_t n);
  // The address of entry index while locked (locks nest); null outside 0..count-1.
  std::uint32_t* lockItems(std::int32_t index);
  void unlockItems();
  std::int32_t indexOf(std::uint32_t entry);
  std::uint32_t lastItemRead() const { return lastItem_; }

 private:
  static constexpr std::int32_t kGrowBy = 4;
  static constexpr std::uint32_t kEntrySize = 4;

  std::int32_t lockCount_ = 0;
  std::int32_t count_ = 0;
  modlet::HostHandle handle_ = nullptr;
  modlet::HostHandles* handles_ = nullptr;
  std::uint32_t lastItem_ = 0;
  std::uint32_t* locked_ = nullptr;
};

}  // namespace cinebox

/*
 * Keeps a count of 32-bit entries in one movable block from the host's handles interface, locking
 * the block only while it is read or written. The constructor reserves room for four entries.
 * Append grows the block four entries at a time, and remove shrinks it back toward count plus
 * four. lockItems and unlockItems nest through lockCount_. While any lock is held, append and
 * shrinking leave the block alone, so the pointer handed out stays valid.
 */
#include "frame/handle_list.h"

#include <cstring>

namespace cinebox {

HandleList::HandleList(modlet::HostCallback* host) {
  void* out = nullptr;
  if (host && host->ops->queryInterface(host, &modlet::kIidHostHandles, &out) == modlet::kOk && out) {
    handles_ = static_cast<modlet::HostHandles*>(out);
    handle_ = handles_->ops->allocate(handles_, kGrowBy * kEntrySize);
  }
}

HandleList::~HandleList() {
  if (handles_ && handle_) handles_->ops->free(handles_, handle_);
  if (handles_) handles_->ops->release(handles_);
}

std::uint32_t HandleList::get(std::int32_t index) {
  lastItem_ = 0;
  if (!handle_ || index < 0 || index >= count_) return 0;
  const auto* entries = static_cast<const std::uint32_t*>(handles_->ops->lock(handles_, handle_));
  lastItem_ = entries[index];
  handles_->ops->unlock(handles_, handle_);
  return lastItem_;
}

void HandleList::append(std::uint32_t entry) {
  if (!handle_ || lockCount_ > 0) return;  // a locked list's block must not move
  const std::uint32_t size = handles_->ops->size(handles_, handle_);
  // Grows when the next entry would reach the block's end. With size 16 and count 3, 3*4+4 = 16 is
  // not below 16, so the block is resized to 32 before entry 3 is written.
  if (!(std::uint64_t(count_) * kEntrySize + kEntrySize < size) &&
      !handles_->ops->resize(handles_, handle_, size + kGrowBy * kEntrySize))
    return;
  auto* entries = static_cast<std::uint32_t*>(handles_->ops->lock(handles_, handle_));
  entries[count_++] = entry;
  handles_->ops->unlock(handles_, handle_);
}

modlet::Result HandleList::remove(std::int32_t start, std::int32_t n) {
  if (start < 0 || start > count_ || n < -1) return modlet::kBadArgument;
  if (!handle_) return modlet::kOutOfMemory;
  // Removing past the end only truncates. Start 2 and n 5 with count 4 leave count 2 and move
  // nothing.
  if (n == -1 || std::int64_t(start) + n > count_) {
    count_ = start;
  } else if (n >= 1) {
    auto* entries = static_cast<std::uint32_t*>(handles_->ops->lock(handles_, handle_));
    std::memmove(entries + start, entries + start + n, std::size_t(count_ - start - n) * kEntrySize);
    count_ -= n;
    handles_->ops->unlock(handles_, handle_);
  }
  // With count 6 the target is (6+4)*4 = 40 bytes. The block shrinks only when it is larger, at
  // least two entries remain and nothing is locked.
  const std::uint32_t wanted = std::uint32_t(count_ + kGrowBy) * kEntrySize;
  if (count_ >= 2 && lockCount_ == 0 && handles_->ops->size(handles_, handle_) > wanted &&
      !handles_->ops->resize(handles_, handle_, wanted))
    return modlet::kOutOfMemory;
  return modlet::kOk;
}

std::uint32_t* HandleList::lockItems(std::int32_t index) {
  if (!handle_ || index < 0 || index >= count_) return nullptr;
  if (lockCount_++ == 0) locked_ = static_cast<std::uint32_t*>(handles_->ops->lock(handles_, handle_));
  return locked_ + index;
}

void HandleList::unlockItems() {
  if (lockCount_ == 0) return;
  if (--lockCount_ == 0) {
    handles_->ops->unlock(handles_, handle_);
    locked_ = nullptr;
  }
}

std::int32_t HandleList::indexOf(std::uint32_t entry) {
  if (count_ == 0) return -1;
  const std::uint32_t* entries = lockItems(0);
  if (!entries) return -1;
  std::int32_t found = -1;
  for (std::int32_t i = 0; i < count_ && found < 0; ++i)
    if (entries[i] == entry) found = i;
  unlockItems();
  return found;
}

}  // namespace cinebox

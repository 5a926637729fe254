// Movable memory blocks behind master pointers.
#include "quicktime/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace qt {

namespace {

// The master pointer comes first, so a handle is the address of the block.
struct HandleBlock {
  // data comes first, so a Handle (the address of data) is also the block's address, which is the
  // cast blockOf makes.
  char* data;
  long size;
  int lockCount;
  std::uint32_t magic;
};
constexpr std::uint32_t kLiveMagic = 0x48414E44;  // marks a block not yet disposed

// Per thread: memError reports the last call made on the calling thread.
thread_local OSErr lastError = kNoErr;
// Counted atomically across threads; liveHandleCount reads it.
std::atomic<std::size_t> liveHandles{0};

HandleBlock* blockOf(Handle handle) {
  auto* block = reinterpret_cast<HandleBlock*>(handle);
  return block && block->magic == kLiveMagic ? block : nullptr;
}

}  // namespace

Handle newHandle(long size) {
  if (size < 0) {
    lastError = kParamErr;
    return nullptr;
  }
  auto* block = static_cast<HandleBlock*>(std::calloc(1, sizeof(HandleBlock)));
  char* data = static_cast<char*>(std::calloc(1, size_t(size) + 1));  // never a null master pointer
  if (!block || !data) {
    std::free(block);
    std::free(data);
    lastError = kMemFullErr;
    return nullptr;
  }
  *block = {data, size, 0, kLiveMagic};
  ++liveHandles;
  lastError = kNoErr;
  return &block->data;
}

// newHandle's calloc already zeroes every byte, so the cleared variant has nothing more to do.
Handle newHandleClear(long size) {
  return newHandle(size);
}

void disposeHandle(Handle handle) {
  if (!handle) {
    lastError = kNoErr;
    return;
  }
  HandleBlock* block = blockOf(handle);
  if (!block) {
    lastError = kMemWZErr;
    return;
  }
  // With the magic cleared, blockOf no longer matches this handle.
  block->magic = 0;
  std::free(block->data);
  std::free(block);
  --liveHandles;
  lastError = kNoErr;
}

long getHandleSize(Handle handle) {
  HandleBlock* block = blockOf(handle);
  lastError = block ? kNoErr : kNilHandleErr;
  return block ? block->size : 0;
}

void setHandleSize(Handle handle, long size) {
  HandleBlock* block = blockOf(handle);
  if (!block || size < 0) {
    lastError = block ? kParamErr : kNilHandleErr;
    return;
  }
  // A locked block may not change size, since realloc could move its data; setting the same size
  // is allowed.
  if (block->lockCount > 0 && size != block->size) {
    lastError = kMemWZErr;
    return;
  }
  char* data = static_cast<char*>(std::realloc(block->data, size_t(size) + 1));
  if (!data) {
    lastError = kMemFullErr;
    return;
  }
  // Only growth is zeroed: shrinking 10 bytes to 4 and growing back to 10 leaves bytes 4 to 9
  // zero.
  if (size > block->size) std::memset(data + block->size, 0, size_t(size - block->size));
  block->data = data;
  block->size = size;
  lastError = kNoErr;
}

void hLock(Handle handle) {
  if (HandleBlock* block = blockOf(handle)) ++block->lockCount;
}

void hUnlock(Handle handle) {
  // Locks do not nest: one unlock frees the block to move.
  if (HandleBlock* block = blockOf(handle)) block->lockCount = 0;
}

bool handleLocked(Handle handle) {
  HandleBlock* block = blockOf(handle);
  return block && block->lockCount > 0;
}

OSErr memError() {
  return lastError;
}

std::size_t liveHandleCount() {
  return liveHandles;
}

}  // namespace qt

// The host's allocator (counting live blocks) and its movable handles.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host_impl.h"

namespace host {

namespace {

// Each call takes the next number from allocationsCounted, which counts from zero since the last
// failAllocationsFrom. Once a limit is set, calls numbered at or above it return null, and those
// calls still advance the count. Example: a limit of 2 lets calls 0 and 1 succeed and fails call 2
// and every later call. A zero-size request asks calloc for one byte, so it still gets its own
// block.
void* allocate(modlet::HostAllocator* self, std::size_t size) {
  ModletHost::Impl* impl = implOf(self);
  const int number = impl->allocationsCounted++;
  if (impl->failAllocationsFrom && number >= *impl->failAllocationsFrom) return nullptr;
  // Zeroed, so records the plug-in leaves partly unwritten read the same on every run.
  void* block = std::calloc(1, size ? size : 1);
  // Only blocks that were really made are recorded, so liveBlocks counts exactly what the plug-in
  // still holds.
  if (block) impl->blocks.insert(block);
  return block;
}

void release(modlet::HostAllocator* self, void* block) {
  ModletHost::Impl* impl = implOf(self);
  // Only a block this allocator handed out and still records is freed. Null, unknown or already
  // released pointers are ignored, so a second release of the same block does nothing.
  if (block && impl->blocks.erase(block)) std::free(block);
}

// A movable block: its bytes may move on resize, the handle stays.
struct HandleBlock {
  // Owned by the vector. A resize swaps in a new buffer, so any address from data() changes.
  std::vector<std::uint8_t> bytes;
  // Counts lockHandle calls not yet matched by unlockHandle. Neither resize nor free checks it.
  int locks = 0;
};

// A handle is the HandleBlock's own address.
HandleBlock* blockOf(modlet::HostHandle handle) {
  return reinterpret_cast<HandleBlock*>(handle);
}

// The vector zero-fills the new bytes. The handle is appended to liveHandles, so liveHandleSizes
// reports sizes in the order the handles were made.
modlet::HostHandle allocateHandle(modlet::HostHandles* self, std::uint32_t size) {
  auto* block = new HandleBlock;
  block->bytes.resize(size);
  implOf(self)->liveHandles.push_back(reinterpret_cast<modlet::HostHandle>(block));
  return reinterpret_cast<modlet::HostHandle>(block);
}

void freeHandle(modlet::HostHandles* self, modlet::HostHandle handle) {
  // A null handle is ignored. Otherwise the handle leaves the live list before its block is
  // deleted.
  if (!handle) return;
  std::vector<modlet::HostHandle>& live = implOf(self)->liveHandles;
  live.erase(std::find(live.begin(), live.end(), handle));
  delete blockOf(handle);
}

std::uint32_t handleSize(modlet::HostHandles*, modlet::HostHandle handle) {
  return handle ? std::uint32_t(blockOf(handle)->bytes.size()) : 0;
}

std::int32_t resizeHandle(modlet::HostHandles* self, modlet::HostHandle handle, std::uint32_t size) {
  // Returns 0 and leaves the block as it was for a null handle or while failResizes is set.
  // Otherwise it returns 1.
  if (!handle || implOf(self)->failResizes) return 0;
  HandleBlock* block = blockOf(handle);
  // A resize moves the bytes, as movable memory may: a stale address must not be used.
  std::vector<std::uint8_t> moved(size);
  // Growing keeps the old bytes and zero-fills the rest, and shrinking truncates. Example: 8 bytes
  // grown to 12 keep their 8 bytes and gain 4 zero bytes.
  std::memcpy(moved.data(), block->bytes.data(), std::min<std::size_t>(size, block->bytes.size()));
  block->bytes.swap(moved);
  return 1;
}

void* lockHandle(modlet::HostHandles*, modlet::HostHandle handle) {
  if (!handle) return nullptr;
  ++blockOf(handle)->locks;
  // The address stays valid only until the next resize of this handle.
  return blockOf(handle)->bytes.data();
}

void unlockHandle(modlet::HostHandles*, modlet::HostHandle handle) {
  // Extra unlocks never take the count below zero.
  if (handle && blockOf(handle)->locks > 0) --blockOf(handle)->locks;
}

}  // namespace

const modlet::HostAllocatorOps kAllocatorOps = {commonQuery, commonAddRef, commonRelease, allocate, release};

// The fourth slot is left null.
const modlet::HostHandlesOps kHandlesOps = {commonQuery,    commonAddRef, commonRelease, nullptr,
                                            allocateHandle, freeHandle,   handleSize,    resizeHandle,
                                            lockHandle,     unlockHandle};

std::size_t ModletHost::liveBlocks() const {
  return impl_->blocks.size();
}
void ModletHost::failAllocationsFrom(std::optional<int> n) {
  impl_->failAllocationsFrom = n;
  // Resetting the counter makes the limit count from the next allocation after this call. Passing
  // nullopt lifts the limit.
  impl_->allocationsCounted = 0;
}
std::size_t ModletHost::liveHandles() const {
  return impl_->liveHandles.size();
}

std::vector<std::uint32_t> ModletHost::liveHandleSizes() const {
  std::vector<std::uint32_t> sizes;
  for (modlet::HostHandle handle : impl_->liveHandles)
    sizes.push_back(std::uint32_t(blockOf(handle)->bytes.size()));
  return sizes;
}
void ModletHost::failResizes(bool fail) {
  impl_->failResizes = fail;
}

}  // namespace host

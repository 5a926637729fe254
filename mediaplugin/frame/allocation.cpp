/*
 * Forwards to the host allocator's operation table, doing nothing when the allocator or the block
 * is null.
 */
#include "frame/allocation.h"

namespace cinebox {

void* allocate(modlet::HostAllocator* allocator, std::size_t size) {
  return allocator ? allocator->ops->allocate(allocator, size) : nullptr;
}

void release(modlet::HostAllocator* allocator, void* block) {
  if (block && allocator) allocator->ops->free(allocator, block);
}

}  // namespace cinebox

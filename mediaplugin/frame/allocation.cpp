#include "frame/allocation.h"

#include "frame/startup.h"

namespace cinebox {

void* allocate(std::size_t size) {
  modlet::HostAllocator* allocator = Plugin().allocator();
  return allocator ? allocator->ops->allocate(allocator, size) : nullptr;
}

void release(void* block) {
  modlet::HostAllocator* allocator = Plugin().allocator();
  if (block && allocator) allocator->ops->free(allocator, block);
}

}  // namespace cinebox

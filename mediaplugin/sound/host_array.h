// Arrays of records taken from the host's allocator: allocateArray constructs each record in
// place (nothing when the host refuses the block), freeArray destroys them and gives the block back.
#pragma once

#include <new>

#include "host/modlet_abi.h"

namespace cinebox {

template <typename T>
T* allocateArray(modlet::HostAllocator* allocator, int count) {
  void* block = allocator->ops->allocate(allocator, sizeof(T) * count);
  if (!block) return nullptr;
  T* items = static_cast<T*>(block);
  for (int i = 0; i < count; ++i) new (&items[i]) T();
  return items;
}

template <typename T>
void freeArray(modlet::HostAllocator* allocator, T* items, int count) {
  if (!items) return;
  for (int i = 0; i < count; ++i) items[i].~T();
  allocator->ops->free(allocator, items);
}

}  // namespace cinebox

// The allocation pair: every block of the asset, actor and player code comes from the host's
// allocator that start-up keeps in the plug-in context.
#pragma once

#include <cstddef>

#include <host/modlet_abi.h>

namespace cinebox {

// Null without an allocator or when the host refuses.
void* allocate(modlet::HostAllocator* allocator, std::size_t size);
// Nothing for a null block or without an allocator.
void release(modlet::HostAllocator* allocator, void* block);

}  // namespace cinebox

// The library-wide allocation pair: every block of the asset, actor and player code comes from
// the host's allocator that start-up keeps.
#pragma once

#include <cstddef>

namespace cinebox {

// Null when start-up holds no allocator or the host refuses.
void* allocate(std::size_t size);
// Nothing for a null block or without an allocator.
void release(void* block);

}  // namespace cinebox

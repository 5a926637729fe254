// Writing a whole buffer to a descriptor: write() may take only part of it, or be interrupted by a
// signal before it wrote anything.
#pragma once

#include <cstddef>

namespace core {

// True once all `length` bytes are written; false at the first error (errno tells which).
bool writeAll(int fd, const void* bytes, std::size_t length);

}  // namespace core

// Writing a whole buffer to a descriptor: write() may take only part of it, or be interrupted by a
// signal before it wrote anything.
#pragma once

#include <cstddef>

namespace core {

// True once all `length` bytes are written; false at the first error (errno tells which).
bool writeAll(int fd, const void* bytes, std::size_t length);

// The same for a line of a log or an error output that may be a pipe nobody reads any more: that
// must not end the process by SIGPIPE, whatever its disposition. The signal is held back on the
// calling thread for the write alone, and one it raised is taken off again.
bool writeAllWithoutSigpipe(int fd, const void* bytes, std::size_t length);

}  // namespace core

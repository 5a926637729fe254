// Descriptors this code opens stay clear of the standard streams: a host started with 0, 1 or 2
// closed gets the next file or socket opened there, and its own stray writes to stdout or stderr
// (a toolkit's warnings, a print) would then land in our WAV file or worker socket.
#pragma once

#include <cstdio>
#include <filesystem>

namespace core {

// `fd` itself when it is 3 or above; otherwise a close-on-exec copy at 3 or above, `fd` closed.
// A negative `fd` (a failed open) is answered as it is; so is -1 when no copy can be made.
int aboveStandardStreams(int fd);

// As std::fopen with the modes "rb", "wb" and "w+b", opened close-on-exec at 3 or above.
std::FILE* openFileAboveStandardStreams(const std::filesystem::path& file, const char* mode);

}  // namespace core

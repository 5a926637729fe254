// Writing new contents into a file that has more than one name: a rename would give only one name
// the new file, so the bytes go into the file itself, with its old contents kept aside until the
// new ones are whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace core::detail {

// What is put between a file's name and six random characters to name the files beside it: a
// temporary file being written, and a whole copy of the old contents kept aside.
inline constexpr const char* kTemporaryInfix = ".tmp.";
inline constexpr const char* kCopyAsideInfix = ".old.";

// Writes the whole of `complete` into `file` (not a link) and flushes it to disk. The old contents
// are first copied beside it under a temporary name ("<file>.tmp.XXXXXX"), flushed, and only then
// named "<file>.old.XXXXXX" (readable by the user alone), so that such a file is always a whole copy.
// It is removed once the new contents are whole, or once they are written back after a failed
// write; it stays only when even that fails (or the process is killed meanwhile), for the user to
// restore from. `afterCopy` is called when the copy is whole, before it takes its name; `beforeWrite`
// once it has it, just before `file` is changed. 0, or the errno of the step that failed.
int overwriteInPlace(const std::filesystem::path& complete, const std::filesystem::path& file,
                     const std::function<void()>& afterCopy, const std::function<void()>& beforeWrite);

// Copies `length` bytes from the start of `from` to the start of `to`. 0, or the errno.
int copyFromStart(int from, int to, uint64_t length);

}  // namespace core::detail

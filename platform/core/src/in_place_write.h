// Writing new contents into a file that has more than one name: a rename would give only one name
// the new file, so the bytes go into the file itself, with its old contents kept aside until the
// new ones are whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace core::detail {

// Writes the whole of `complete` into `file` (not a link) and flushes it to disk. The old contents
// are copied first to "<file>.old.XXXXXX" beside it (readable by the user alone), which is removed once the
// new contents are whole, or once they are written back after a failed write; it stays only when even that
// fails (or the process is killed meanwhile), for the user to restore from. `beforeWrite` is called when the
// copy is made, just before `file` is changed. 0, or the errno of the step that failed.
int overwriteInPlace(const std::filesystem::path& complete, const std::filesystem::path& file,
                     const std::function<void()>& beforeWrite);

// Copies `length` bytes from the start of `from` to the start of `to`. 0, or the errno.
int copyFromStart(int from, int to, uint64_t length);

}  // namespace core::detail

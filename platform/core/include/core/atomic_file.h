// Whole-file replacement that never leaves a half-written file behind: the new contents go to a
// temporary file in the same folder, are flushed to disk, and are renamed over the old file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Replaces `file` with `bytes`, keeping the permissions of the file it replaces. False when the
// folder cannot be written or any step fails; the previous file is then untouched.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// The whole contents of `file`, or nullopt when it is missing or unreadable.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

// Test seam: called after the temporary file is complete and before the rename, so a test can
// stop the process there (for instance with _exit) and check that the old file survives.
void setAtomicWriteInterruptForTests(std::function<void(const std::filesystem::path& tempFile)> hook);

}  // namespace core

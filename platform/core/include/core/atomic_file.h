// Whole-file replacement that never leaves a half-written file behind: the new contents go to a
// temporary file in the same folder, are flushed to disk, and are renamed over the old file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Replaces `file` with `bytes`, keeping the permissions of the file it replaces (a new file gets
// those of any new file: 0666 less the umask). False when the folder cannot be written or any step
// fails; the previous file is then untouched. The temporary file is "<file>.tmp.XXXXXX"; one
// that a killed writer left behind, older than kStaleTemporaryAgeSeconds, is removed at the next
// write.
inline constexpr int kStaleTemporaryAgeSeconds = 60;
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// The same for a file written piece by piece: the new contents go to temporary() (under the name
// writeFileAtomically uses, with the permissions of the file it will replace), and commit() puts
// them in `target`'s place once they are whole. Dropped uncommitted, the temporary file goes and
// the target stays as it was.
class FileReplacement {
 public:
  explicit FileReplacement(std::filesystem::path target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // False when the temporary file could not be made (the folder takes no file).
  bool ok() const { return fd_ >= 0; }
  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temporary() const { return temporary_; }
  // Open for writing until commit() or discard().
  int fd() const { return fd_; }
  // For a long file: `written` bytes of it are written so far. Starts the disk's writing of all but
  // the last few megabytes of them, so that commit()'s flush has little left to wait for.
  void writeBehind(uint64_t written);
  // Flushes the temporary file to disk and renames it over the target; false when a step fails,
  // and the temporary file is then removed. Writers that opened temporary() themselves close it
  // first.
  bool commit();
  void discard();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  uint64_t writeBackStarted_ = 0;  // bytes from the start whose writing to disk was started
};

// Creates a new, empty file "<prefix>XXXXXX<suffix>" in `folder` with a unique name (no existing
// file is ever taken) and the permissions of any new file of the user (0666 less the umask), for
// files meant for people, unlike mkstemp's private 0600. Its path, or nullopt when the folder
// takes no file.
std::optional<std::filesystem::path> createUniqueFile(const std::filesystem::path& folder,
                                                      std::string_view prefix, std::string_view suffix);

// The whole contents of `file`, or nullopt when it is missing or unreadable.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

// Test seam: called after the temporary file is complete and before the rename, so a test can
// stop the process there (for instance with _exit) and check that the old file survives.
void setAtomicWriteInterruptForTests(std::function<void(const std::filesystem::path& tempFile)> hook);

}  // namespace core

// Whole-file replacement that never leaves a half-written file behind: the new contents go to a
// temporary file beside the file they replace, are flushed to disk, and are renamed over it. A name
// that is a symbolic link is followed to its end, so the file it names is replaced and the link
// stays; a file with more than one name gets the new contents into itself, so every name sees them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Replaces `file` with `bytes`, keeping the permissions of the file it replaces and, where the
// user may, its owner and group (a new file gets the permissions of any new file: 0666 less the
// umask). When `file` is a symbolic link, each link is followed to its end (a relative one from
// its own folder) and the file it names is written, in that file's folder, made when it does not
// exist yet. A file with more than one name (hard links) is written in place, its old contents
// kept aside until the new ones are whole, so that every name sees the new contents.
// False when the folder cannot be written or any step fails; the previous file is then untouched
// under every name, and `error`, when given, receives the errno of the step that failed. The
// temporary file is "<file>.tmp.XXXXXX"; one that a killed writer left behind, older than
// kStaleTemporaryAgeSeconds, is removed at the next write. A whole copy of a file's old contents
// that a write cut short left aside ("<file>.old.XXXXXX") stays, and each write of the file says on
// stderr that it is there.
inline constexpr int kStaleTemporaryAgeSeconds = 60;
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, int* error = nullptr);

// The same for contents already complete in the file `complete` (a render's output): it takes
// `target`'s place as writeFileAtomically's temporary file would, renamed when it can be (the
// permissions of the old file given to it first), its bytes copied otherwise (another file system,
// more than one name), and `complete` then goes. On failure `complete` stays as it was, the target
// is untouched, and `error` receives the errno.
bool replaceFileWith(const std::filesystem::path& complete, const std::filesystem::path& target,
                     int* error = nullptr);

// The same for a file written piece by piece: the new contents go to temporary() (under the name
// writeFileAtomically uses, with the permissions of the file it will replace), and commit() puts
// them in `target`'s place once they are whole, following links and keeping hard links as
// writeFileAtomically does. Dropped uncommitted, the temporary file goes and
// the target stays as it was.
class FileReplacement {
 public:
  explicit FileReplacement(std::filesystem::path target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // False when the temporary file could not be made (the folder takes no file).
  bool ok() const { return fd_ >= 0; }
  // The errno of the step that failed (0 while none has).
  int error() const { return error_; }
  // The file that is replaced: the given name with its links followed.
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
  int error_ = 0;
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

// Test seam: called after the temporary file is complete and before the rename (or, for a file
// with more than one name, before it is written in place), so a test can stop the process there
// (for instance with _exit) and check that the old file survives.
void setAtomicWriteInterruptForTests(std::function<void(const std::filesystem::path& tempFile)> hook);
// Test seam: for a file with more than one name, called once the copy of its old contents is whole,
// before that copy takes its "<file>.old.XXXXXX" name.
void setCopyAsideInterruptForTests(std::function<void(const std::filesystem::path& file)> hook);

}  // namespace core

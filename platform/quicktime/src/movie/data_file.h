// Where a track's data reference may lead: a movie reads no file but its own and the regular files
// beside or below its own folder. The folder is held open while the movie is, and each data file is
// opened once beneath it, so no name is looked up twice and a name swapped meanwhile (for a link
// that leads out, or a FIFO) is refused rather than followed. Names that lead to one file (d.mov,
// ./d.mov) share one descriptor while any of them is in use.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "quicktime/atom_reader.h"

namespace qt {

class MovieFolder {
 public:
  // The folder the movie file `moviePath` lies in, held open; null when it cannot be opened.
  static std::shared_ptr<const MovieFolder> of(const std::string& moviePath);
  ~MovieFolder();
  MovieFolder(const MovieFolder&) = delete;
  MovieFolder& operator=(const MovieFolder&) = delete;

  // The regular file `reference` names (relative to this folder, or absolute, or a file:// URL),
  // opened beneath the folder without following any symbolic link and without waiting on a FIFO or
  // device; null when it leads outside the folder (through "..", a link or an absolute path), is
  // missing, or is no regular file. A file already open under another name (the same device and
  // inode) is that source again.
  std::shared_ptr<const ByteSource> openDataFile(const std::string& reference) const;

 private:
  MovieFolder(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  // `reference` as a path below the folder, or empty when it names no place below it.
  std::filesystem::path below(const std::filesystem::path& reference) const;
  // The source of the open file `fd` (taken over): the one already open for its file, if any.
  std::shared_ptr<const ByteSource> sharedSource(int fd, dev_t device, ino_t inode) const;

  int fd_;
  std::filesystem::path path_;  // absolute, as the movie's path names it
  struct OpenFile {
    dev_t device;
    ino_t inode;
    std::weak_ptr<const ByteSource> source;
  };
  mutable std::mutex openFilesMutex_;
  mutable std::vector<OpenFile> openFiles_;
};

}  // namespace qt

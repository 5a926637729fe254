/*
 * Maps small positive reference numbers to movie file paths and their open permission, in one
 * process-wide table guarded by a mutex. Opening checks the path and access rights before a number
 * is handed out. Later calls resolve the number back to a path under the lock and work on the path
 * outside it. Writing a movie resource requires the read-write permission recorded at open.
 */
#include "quicktime/movie_file.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "quicktime/movie_writer.h"

namespace qt {
namespace {

struct OpenFile {
  std::string path;
  int8_t permission;
};

struct OpenFiles {
  std::mutex mutex;
  std::map<int16_t, OpenFile> files;
  int16_t next = 1;
};
// A function-local static creates the table once, on first use, for all callers.
OpenFiles& openFiles() {
  static OpenFiles table;
  return table;
}

const OpenFile* find(OpenFiles& table, int16_t refNum) {
  auto found = table.files.find(refNum);
  return found == table.files.end() ? nullptr : &found->second;
}

}  // namespace

OSErr openMovieFile(const std::string& path, int16_t* refNum, int8_t permission) {
  if (!refNum || (permission != kReadPermission && permission != kReadWritePermission)) return kParamErr;
  std::error_code ignored;
  // Filesystem errors are swallowed, so an unreadable path reports kFileNotFound.
  if (!std::filesystem::is_regular_file(path, ignored)) return kFileNotFound;
  // Read-write opens need both read and write access, and read opens need read access only.
  if (::access(path.c_str(), permission == kReadWritePermission ? R_OK | W_OK : R_OK) != 0)
    return kPermissionErr;
  OpenFiles& table = openFiles();
  // Allocation skips numbers still open and non-positive values, so each open file gets a distinct
  // positive number.
  std::lock_guard lock(table.mutex);
  while (table.files.count(table.next) || table.next <= 0) ++table.next;
  *refNum = table.next++;
  table.files[*refNum] = {path, permission};
  return kNoErr;
}

OSErr closeMovieFile(int16_t refNum) {
  OpenFiles& table = openFiles();
  std::lock_guard lock(table.mutex);
  return table.files.erase(refNum) ? kNoErr : kBadFileRefErr;
}

OSErr createMovieFile(const std::string& path, int16_t* refNum, std::unique_ptr<Movie>* movie) {
  if (!refNum || !movie) return kParamErr;
  // An empty movie is written first, then opened read-write and loaded through its new reference
  // number.
  if (OSErr error = writeMovieFile(path, MovieDescription{}, {})) return error;
  if (OSErr error = openMovieFile(path, refNum, kReadWritePermission)) return error;
  return newMovieFromFile(movie, *refNum);
}

OSErr newMovieFromFile(std::unique_ptr<Movie>* movie, int16_t refNum) {
  if (!movie) return kParamErr;
  std::string path;
  {
    // Only the path is copied under the lock; Movie::openFile runs after the lock is released.
    OpenFiles& table = openFiles();
    std::lock_guard lock(table.mutex);
    const OpenFile* file = find(table, refNum);
    if (!file) return kBadFileRefErr;
    path = file->path;
  }
  *movie = Movie::openFile(path);
  return *movie ? kNoErr : moviesError();
}

OSErr updateMovieResource(Movie& movie, int16_t refNum) {
  std::string path;
  {
    OpenFiles& table = openFiles();
    std::lock_guard lock(table.mutex);
    const OpenFile* file = find(table, refNum);
    if (!file) return kBadFileRefErr;
    // A file opened read-only gets kPermissionErr here, even though its path could be written.
    if (file->permission != kReadWritePermission) return kPermissionErr;
    path = file->path;
  }
  return updateMovieResource(path, movie.description());
}

}  // namespace qt

/*
 * Turns a data reference into an open movie. A URL reference is downloaded to a temporary copy,
 * which is opened without following any data reference inside it. An alias reference is an
 * absolute path, opened like any movie file. Every public call records its result with
 * setMoviesError before returning it.
 */
#include "quicktime/data_reference.h"

#include <cstring>
#include <filesystem>

#include "quicktime/memory.h"
#include "url_download.h"

namespace qt {
namespace {

// The handle's text up to its first zero byte or its end.
std::string textOf(Handle handle) {
  const long size = getHandleSize(handle);
  const char* bytes = *handle;
  // strnlen is bounded by the handle's size, so a handle with no zero byte yields all of its bytes
  // and no read past its end.
  return std::string(bytes, strnlen(bytes, size_t(size)));
}

OSErr finish(OSErr error) {
  setMoviesError(error);
  return error;
}

std::unique_ptr<Movie> movieFromUrl(const std::string& url, OSErr& error) {
  std::shared_ptr<const TemporaryFile> copy;
  error = downloadUrl(url, copy);
  if (error != kNoErr) return nullptr;
  // What a server sends may name no file of ours.
  auto movie = Movie::openFile(copy->path(), DataReferences::None);
  error = movie ? kNoErr : moviesError();
  // The temporary copy is kept in the movie's description, so it stays alive as long as the movie.
  if (movie) movie->description().downloadedCopy = std::move(copy);
  return movie;
}

std::unique_ptr<Movie> movieFromAlias(const std::string& path, OSErr& error) {
  // Only an absolute path resolves; a relative one would depend on the current directory.
  if (!path.starts_with('/')) {
    error = kCouldNotResolveDataRef;
    return nullptr;
  }
  auto movie = Movie::openFile(path);
  error = movie ? kNoErr : moviesError();
  return movie;
}

}  // namespace

OSErr newAliasMinimal(const std::string& path, Handle* alias) {
  if (!alias) return kParamErr;
  *alias = nullptr;
  std::error_code failed;
  const std::string whole = path.empty() ? std::string() : std::filesystem::absolute(path, failed).string();
  if (whole.empty() || failed) return kParamErr;
  // The size includes the terminating zero, which textOf stops at when the alias is read back.
  Handle made = newHandle(long(whole.size() + 1));
  if (!made) return kMemFullErr;
  std::memcpy(*made, whole.c_str(), whole.size() + 1);
  *alias = made;
  return kNoErr;
}

OSErr newMovieFromDataRef(std::unique_ptr<Movie>* movie, int16_t, Handle dataRef, OSType dataRefType) {
  if (!movie) return finish(kParamErr);
  movie->reset();
  if (!dataRef || !*dataRef) return finish(kParamErr);
  OSErr error = kNoErr;
  if (dataRefType == kUrlDataRefType)
    *movie = movieFromUrl(textOf(dataRef), error);
  else if (dataRefType == kAliasDataRefType)
    *movie = movieFromAlias(textOf(dataRef), error);
  else
    error = kCantFindHandler;
  return finish(error);
}

}  // namespace qt

// Movies named by a data reference instead of an open file: a URL ('url ') fetched through FFmpeg's
// http and https protocols, or an alias record ('alis') of a local file.
//
// The data reference is a handle. For 'url ' it holds the URL text; for 'alis' it holds an alias
// record, which in this stand-in is the file's absolute path followed by a zero byte (what
// newAliasMinimal makes). Text ends at the first zero byte or at the handle's end.
#pragma once

#include <memory>
#include <string>

#include "quicktime/movie.h"

namespace qt {

inline constexpr OSType kUrlDataRefType = fourCharCode("url ");
inline constexpr OSType kAliasDataRefType = fourCharCode("alis");

// A new handle holding the alias record of `path` (made absolute against the current folder).
// kParamErr for an empty path or a null out; kMemFullErr when no handle can be made.
OSErr newAliasMinimal(const std::string& path, Handle* alias);

// Opens the movie the data reference names. A URL must be http:// or https://; its bytes are
// fetched whole into a private temporary file, removed with the last movie made from them.
// Results: kParamErr (no handle or out), kCantFindHandler (another reference type),
// kCouldNotResolveDataRef (another URL scheme, an unreachable server, an HTTP error, a malformed
// alias), kFileNotFound (an alias of a missing file), or the error of a file that holds no movie.
OSErr newMovieFromDataRef(std::unique_ptr<Movie>* movie, int16_t flags, Handle dataRef, OSType dataRefType);

// While set, every URL download ends at once with kCouldNotResolveDataRef, those in progress
// included (a host's Ctrl+C). Safe to call from any thread and from a signal handler.
void setUrlDownloadsCancelled(bool cancelled);

}  // namespace qt

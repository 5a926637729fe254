// Our reader of QuickTime / MPEG-4 atoms. Every length is bounded by its parent; truncated,
// oversized, looping or contradictory atoms make the whole read fail with an error code.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quicktime/movie_description.h"

namespace qt {

// Random access to the bytes of a movie file.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t size() const = 0;
  // Reads exactly `length` bytes at `offset`; false when they are not all there.
  virtual bool read(uint64_t offset, void* into, size_t length) const = 0;
};
// A regular file only: a FIFO, device or folder gives null at once, without waiting on it.
std::unique_ptr<ByteSource> openFileSource(const std::string& path);
// Reads the open file `fd`, which it takes over (closed with the source; on failure at once).
std::unique_ptr<ByteSource> fileSourceOf(int fd);
std::unique_ptr<ByteSource> memorySource(std::span<const uint8_t> bytes);

// Sanity limits on what a file may ask us to hold in memory.
inline constexpr uint64_t kMaxMovieResourceBytes = 64u << 20;
inline constexpr uint64_t kMaxSampleEntriesPerMovie = 8u << 20;  // all tracks together
// What any movie file may hold, however small: the bound for a small movie whose samples lie in
// other files.
inline constexpr uint64_t kSampleEntriesOfAnyFile = 1u << 20;

// Reads the movie resource of a whole file. nullopt and `error` set when there is none or it is bad.
std::optional<MovieDescription> readMovieAtoms(const ByteSource& file, MovieError& error);
// Reads the body of a 'moov' atom.
std::optional<MovieDescription> parseMovieResource(std::span<const uint8_t> moovBody, MovieError& error);

}  // namespace qt

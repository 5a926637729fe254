// Our writer of movie files: a movie resource from a MovieDescription, whole new files from sample
// bytes, and in-place updates that turn the old movie resource into free space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quicktime/movie_description.h"

namespace qt {

// The complete 'moov' atom for `movie` (sample offsets as they stand).
std::vector<uint8_t> serializeMovieResource(const MovieDescription& movie);

// Writes a new self-contained file: 'mdat' with the bytes of every sample (bytes[t][s] for sample
// s of track t, offsets assigned here), then the movie resource.
MovieError writeMovieFile(const std::string& path, MovieDescription movie,
                          const std::vector<std::vector<std::vector<uint8_t>>>& bytes);

// Rewrites the movie resource of the file at `path`: the old one becomes a 'free' atom, the new
// one is appended, and the file is replaced atomically.
MovieError updateMovieResource(const std::string& path, MovieDescription& movie);

// Writes a file holding only the movie resource; its media stay in the files they came from
// (each track gets a data reference to its source).
MovieError writeReferenceMovie(const std::string& path, MovieDescription movie);

}  // namespace qt

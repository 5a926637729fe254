// Our writer of movie files: a movie resource from a MovieDescription, whole new files from sample
// bytes, and updates of a file's movie resource.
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

// Rewrites the movie resource of the file at `path`: the new one takes the old one's place when
// it fits there or the old one was last in the file, else the old one becomes a 'free' atom and the
// new one is appended. The file is replaced atomically, so a failed write leaves it as it was.
MovieError updateMovieResource(const std::string& path, MovieDescription& movie);

// Writes a file holding only the movie resource; its media stay in the files they came from
// (each track gets a data reference to its source).
MovieError writeReferenceMovie(const std::string& path, MovieDescription movie);

}  // namespace qt

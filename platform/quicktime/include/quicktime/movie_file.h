// Movie files by reference number, as the Movie Toolbox hands them out: open for reading (1) or
// for reading and writing (3), read the movie, write its resource back, close. Paths are whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "quicktime/movie.h"

namespace qt {

inline constexpr int8_t kReadPermission = 1;
inline constexpr int8_t kReadWritePermission = 3;
inline constexpr OSErr kBadFileRefErr = -51;

// kFileNotFound for a missing file, kPermissionErr when writing is asked for and not allowed.
OSErr openMovieFile(const std::string& path, int16_t* refNum, int8_t permission);
OSErr closeMovieFile(int16_t refNum);
// Writes an empty movie at `path` (replacing a file there only once the new one is complete),
// opens it for reading and writing, and answers the movie in it.
OSErr createMovieFile(const std::string& path, int16_t* refNum, std::unique_ptr<Movie>* movie);
OSErr newMovieFromFile(std::unique_ptr<Movie>* movie, int16_t refNum);
// Writes the movie's resource into the file (opened for writing): the old one becomes free space.
OSErr updateMovieResource(Movie& movie, int16_t refNum);

}  // namespace qt

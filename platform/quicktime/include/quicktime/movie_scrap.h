// The movie scrap: the movie the last cut or copy put there, for a later paste. There is one per
// process; it holds its own copy of the movie, which keeps the media behind it (a URL's downloaded
// copy, packets read into memory) alive until something else replaces it.
#pragma once

#include <memory>

#include "quicktime/movie.h"

namespace qt {

// Scrap flags; this scrap holds only the movie, so both mean what no flags mean.
inline constexpr long kMovieScrapDontZeroScrap = 1;
inline constexpr long kMovieScrapOnlyPutMovie = 2;

// Replaces what the scrap holds with a copy of `movie`.
OSErr putMovieOnScrap(const Movie& movie, long flags);
// A new movie made from the scrap's, or null (moviesError kNoErr) when the scrap holds none.
std::unique_ptr<Movie> newMovieFromScrap(long flags);

}  // namespace qt

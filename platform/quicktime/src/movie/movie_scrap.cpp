#include "quicktime/movie_scrap.h"

#include <mutex>
#include <optional>

namespace qt {
namespace {

struct Scrap {
  std::mutex mutex;
  std::optional<MovieDescription> movie;
};
Scrap& scrap() {
  static Scrap theScrap;
  return theScrap;
}

}  // namespace

OSErr putMovieOnScrap(const Movie& movie, long) {
  MovieDescription copy = movie.description();
  copy.moovOffset = copy.moovSize = 0;  // the copy sits in no file
  copy.folder.reset();                  // nor does what comes off the scrap read other files
  Scrap& s = scrap();
  {
    std::lock_guard lock(s.mutex);
    s.movie = std::move(copy);
  }
  setMoviesError(kNoErr);
  return kNoErr;
}

std::unique_ptr<Movie> newMovieFromScrap(long) {
  std::optional<MovieDescription> copy;
  {
    Scrap& s = scrap();
    std::lock_guard lock(s.mutex);
    copy = s.movie;
  }
  setMoviesError(kNoErr);
  return copy ? std::make_unique<Movie>(std::move(*copy)) : nullptr;
}

}  // namespace qt

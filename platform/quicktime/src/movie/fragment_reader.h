// Fragmented movies (what screen recorders and segmenters write): the movie resource declares the
// tracks, often with no samples at all, and each later 'moof' atom adds a run of samples to them.
// The fragments are read into the same sample tables as a plain movie's, within the same budget.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "quicktime/movie_description.h"
#include "sample_table.h"

namespace qt {

// What a track's fragments leave out ('trex' in the movie resource's 'mvex').
struct FragmentDefaults {
  uint32_t trackId = 0;
  uint32_t descriptionIndex = 1;
  uint32_t duration = 0, size = 0, flags = 0;
};

struct MovieExtends {
  bool present = false;  // the movie resource holds 'mvex': fragments follow
  std::vector<FragmentDefaults> tracks;
};

// Reads an 'mvex' body; false when it is malformed.
bool readMovieExtends(std::span<const uint8_t> mvex, MovieExtends& extends);

// Appends the samples of the 'moof' whose body is `moof` and whose atom starts at `moofOffset` in
// the file to the tracks of `movie`; false when it is malformed, names a track the movie lacks, or
// passes what is left of the budget.
bool readMovieFragment(std::span<const uint8_t> moof, uint64_t moofOffset, const MovieExtends& extends,
                       MovieDescription& movie, SampleBudget& budget);

// Once every fragment is read: the media and track durations cover the samples the fragments added.
void finishFragmentedTracks(MovieDescription& movie);

}  // namespace qt

// Turns the run-length tables of a sample table atom into one entry per sample (a run of
// uncompressed sound frames in a chunk: one entry for up to a thousand of them).
#pragma once

#include <span>
#include <vector>

#include "quicktime/atom_reader.h"
#include "quicktime/movie_description.h"

namespace qt {

// The raw bodies of the sample table's child atoms (empty when absent).
struct SampleTableAtoms {
  std::span<const uint8_t> stsd, stts, ctts, stss, stsc, stsz, stco, co64;
};

// What the sample tables of one whole movie may hold, shared by its tracks.
class SampleBudget {
 public:
  bool take(uint64_t entries) {
    if (entries > left_) return false;
    left_ -= entries;
    return true;
  }

 private:
  uint64_t left_ = kMaxSampleEntriesPerMovie;
};

// Fills the descriptions and samples of `track`; false when the tables are missing, overrun their
// atoms, contradict each other or pass what is left of the budget.
bool buildSampleTable(const SampleTableAtoms& atoms, TrackDescription& track, SampleBudget& budget);

}  // namespace qt

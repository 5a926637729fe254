// Turns the run-length tables of a sample table atom into one entry per sample (a run of
// uncompressed sound frames in a chunk: one entry for up to a thousand of them).
#pragma once

#include <algorithm>
#include <optional>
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
  explicit SampleBudget(uint64_t entries = kMaxSampleEntriesPerMovie) : left_(entries) {}
  // For a movie file of `fileBytes`: every sample of its own takes at least a byte of the file (its
  // data, or its entry in a table of sizes), so a small file declaring millions of samples is
  // refused instead of taking memory for them. A small movie whose samples lie in other files (data
  // references) still gets the budget of any file.
  static SampleBudget forFile(uint64_t fileBytes) {
    return SampleBudget(std::min(kMaxSampleEntriesPerMovie, std::max(fileBytes, kSampleEntriesOfAnyFile)));
  }
  bool covers(uint64_t entries) const { return entries <= left_; }
  bool take(uint64_t entries) {
    if (entries > left_) return false;
    left_ -= entries;
    return true;
  }

 private:
  uint64_t left_;
};

// The sample table atoms among the children of an 'stbl' atom; none when its children overrun it.
std::optional<SampleTableAtoms> collectSampleTableAtoms(std::span<const uint8_t> stbl);

// The fewest entries the tables of a track of `mediaType` will take, known before any is built:
// one a sample, but a run of uncompressed sound frames shares one.
uint64_t fewestSampleEntries(const SampleTableAtoms& atoms, OSType mediaType);

// Fills the descriptions and samples of `track`; false when the tables are missing, overrun their
// atoms, contradict each other or pass what is left of the budget.
bool buildSampleTable(const SampleTableAtoms& atoms, TrackDescription& track, SampleBudget& budget);

}  // namespace qt

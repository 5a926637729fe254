// Turns the run-length tables of a sample table atom into one entry per sample.
#pragma once

#include <span>
#include <vector>

#include "quicktime/movie_description.h"

namespace qt {

// The raw bodies of the sample table's child atoms (empty when absent).
struct SampleTableAtoms {
  std::span<const uint8_t> stsd, stts, ctts, stss, stsc, stsz, stco, co64;
};

// Fills the descriptions and samples of `track`; false when the tables are missing, overrun their
// atoms or contradict each other.
bool buildSampleTable(const SampleTableAtoms& atoms, TrackDescription& track);

}  // namespace qt

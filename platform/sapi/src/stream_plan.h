// The sentences of a Speak call: where each starts in the caller's text and in the segments, so
// that a voice can report each one and skip to one.
#pragma once

#include <vector>

#include "speech_markup.h"

namespace sapi {

struct Sentence {
  long position = 0;   // in the caller's text
  long length = 0;     // up to its last non-blank character
  size_t segment = 0;  // where it starts: the segment and the index in its text
  int offset = 0;
};

std::vector<Sentence> planSentences(const std::vector<Segment>& segments);

// The segment from text index `from` on, with the breaks and marks that stand there or later.
Segment segmentTail(const Segment& segment, int from);

}  // namespace sapi

/*
 * Sits between an engine and the real sink and tracks which of the request's marks went out.
 * Reported marks and words first raise any earlier marks that were skipped.
 */
#include "mark_keeper.h"

namespace sapi {

// Samples are counted even after the sink refused, so finish stamps leftover marks at the engine's
// full length.
bool MarkKeeper::audio(std::span<const int16_t> samples) {
  samples_ += int64_t(samples.size());
  if (!stopped_ && !sink_.audio(samples)) stopped_ = true;
  return !stopped_;
}

void MarkKeeper::word(int position, int length, int64_t sample) {
  size_t end = raised_;
  while (end < marks_.size() && marks_[end].at <= position) ++end;
  raiseUpTo(end, sample);
  sink_.word(position, length, sample);
}

void MarkKeeper::phoneme(int current, int next, int durationMs, int64_t sample) {
  sink_.phoneme(current, next, durationMs, sample);
}

void MarkKeeper::bookmark(int index, int64_t sample) {
  // Out-of-range indices are ignored. An index already passed raises nothing again.
  if (index < 0 || size_t(index) >= marks_.size()) return;
  raiseUpTo(size_t(index) + 1, sample);
}

void MarkKeeper::finish(SynthesisResult result) {
  if (result == SynthesisResult::Spoken && !stopped_ && !sink_.cancelled())
    raiseUpTo(marks_.size(), samples_);
}

void MarkKeeper::raiseUpTo(size_t end, int64_t sample) {
  for (; raised_ < end; ++raised_) sink_.bookmark(int(raised_), sample);
}

}  // namespace sapi

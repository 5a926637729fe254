// Bookmarks an engine may not report: espeak-ng 1.51 drops a mark that follows a full stop and a
// blank, the place between two sentences. Each mark's place in the request is known, so a mark the
// engine passed over is raised, in order, just before the first word after it, or at the request's
// end; a mark the engine reports later than that is not raised again.
#pragma once

#include <vector>

#include "engine_backend.h"

namespace sapi {

class MarkKeeper : public SynthesisSink {
 public:
  // Passes everything on to `sink`; `marks` are the request's, in order.
  MarkKeeper(const std::vector<Mark>& marks, SynthesisSink& sink) : marks_(marks), sink_(sink) {}

  bool audio(std::span<const int16_t> samples) override;
  void word(int position, int length, int64_t sample) override;
  void phoneme(int current, int next, int durationMs, int64_t sample) override;
  void bookmark(int index, int64_t sample) override;
  bool cancelled() const override { return sink_.cancelled(); }
  // The request ended: the marks still due are raised at its end, unless it was stopped or failed.
  void finish(SynthesisResult result);

 private:
  // Raises the marks before `end` (an index into marks_) not raised yet.
  void raiseUpTo(size_t end, int64_t sample);

  const std::vector<Mark>& marks_;
  SynthesisSink& sink_;
  size_t raised_ = 0;  // marks_[0..raised_) were raised
  int64_t samples_ = 0;
  bool stopped_ = false;
};

}  // namespace sapi

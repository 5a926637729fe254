// Hands the engine's output of one order to the parent. A live order's output goes in few sends.
// An order spoken ahead is kept until the parent asks for it; when the parent asks while it is
// still being spoken, what is kept goes at once and the rest follows live. Anything else the parent
// sends meanwhile makes the guess worthless: it is given up, but still spoken to its end, since the
// engine's sound depends on all it spoke before: a guess cut off at whatever moment the parent's
// request came would make the same requests sound different from run to run.
#pragma once

#include <chrono>
#include <span>
#include <vector>

#include "parent_link.h"
#include "synthesis_sink.h"

namespace sapi {

class FrameSink : public SynthesisSink {
 public:
  // A live order's sink; its frames carry the order's number. `buffer` (empty) holds them until
  // they are sent: the worker's one buffer, whose room is kept from order to order.
  FrameSink(ParentLink& parent, std::vector<uint8_t>& buffer, uint32_t request)
      : parent_(parent), request_(request), out_(buffer) {}
  // The sink of an order spoken ahead: `order` is its payload, which the parent's request repeats
  // with the same number.
  FrameSink(ParentLink& parent, std::vector<uint8_t>& buffer, uint32_t request,
            std::span<const uint8_t> order)
      : parent_(parent), request_(request), order_(order), ahead_(true), out_(buffer) {}

  bool audio(std::span<const int16_t> samples) override;
  void word(int position, int length, int64_t sample) override;
  void phoneme(int current, int next, int durationMs, int64_t sample) override;
  void bookmark(int index, int64_t sample) override;

  // The order's end: sent when live, else kept with the rest.
  void finish(SynthesisResult result);
  // Still ahead at the end (not asked for meanwhile, not given up): the buffer holds what the
  // order's request is answered with.
  bool kept() const { return ahead_ && !givenUp_; }
  // Spoken ahead, and something else asked for meanwhile (or it grew too large to keep).
  bool givenUp() const { return givenUp_; }

 private:
  void append(std::vector<uint8_t> frame);
  // Before a frame is added: when the oldest frame held came.
  void noteHeld();
  void flush();
  // Live: whether the parent asked to stop.
  bool stopAsked();
  // Ahead: goes live when the parent asks for the order; false when the guess grew too large to keep.
  bool goOnAhead();
  void giveUp();

  ParentLink& parent_;
  uint32_t request_;
  std::span<const uint8_t> order_;
  bool ahead_ = false;
  bool givenUp_ = false;
  bool stopped_ = false;
  std::vector<uint8_t>& out_;
  std::chrono::steady_clock::time_point heldSince_;
};

}  // namespace sapi

#include "frame_sink.h"

#include <algorithm>

#include "engine_frames.h"

namespace sapi {
namespace {

// Sound is held back until this much is due or the oldest of it waited this long: each send wakes
// the caller, and a wake-up costs more than the engine needs for a second of sound. A line is then
// sent whole, with its end; a long text still starts sounding at once.
constexpr size_t kMostHeldBytes = size_t(256) << 10;
constexpr auto kMostHeldTime = std::chrono::milliseconds(20);
// An order spoken ahead is a line or so; one that makes more sound than this is not worth keeping.
constexpr size_t kMostKeptBytes = size_t(32) << 20;

}  // namespace

bool FrameSink::audio(std::span<const int16_t> samples) {
  if (!givenUp_) {
    noteHeld();
    appendAudioFrame(out_, samples, request_);
  }
  if (ahead_) return goOnAhead();
  if (out_.size() >= kMostHeldBytes || std::chrono::steady_clock::now() - heldSince_ >= kMostHeldTime)
    flush();
  return !stopAsked();
}

void FrameSink::word(int position, int length, int64_t sample) {
  append(encodeWord({position, length, sample}));
}

void FrameSink::phoneme(int current, int next, int durationMs, int64_t sample) {
  append(encodePhoneme({current, next, durationMs, sample}));
}

void FrameSink::bookmark(int index, int64_t sample) {
  append(encodeBookmark({index, sample}));
}

void FrameSink::finish(SynthesisResult result) {
  append(encodeDone(result));
  if (!ahead_) flush();
}

void FrameSink::append(std::vector<uint8_t> frame) {
  if (givenUp_) return;
  numberFrame(frame, request_);
  noteHeld();
  out_.insert(out_.end(), frame.begin(), frame.end());
}

void FrameSink::noteHeld() {
  if (out_.empty()) heldSince_ = std::chrono::steady_clock::now();
}

void FrameSink::flush() {
  parent_.send(out_);
  out_.clear();
}

bool FrameSink::stopAsked() {
  if (stopped_) return true;
  parent_.poll();
  // Every frame before this order's request was handled before it: a stop here is this order's.
  auto& inbox = parent_.inbox();
  const auto stop = std::find_if(inbox.begin(), inbox.end(), [this](const Frame& f) {
    return f.kind == FrameKind::Stop && f.request == request_;
  });
  if (stop == inbox.end()) return false;
  inbox.erase(stop);
  stopped_ = true;
  return true;
}

bool FrameSink::goOnAhead() {
  if (givenUp_) return true;
  // Cut off after as many bytes in every run: the engine is left the same.
  if (out_.size() > kMostKeptBytes) {
    giveUp();
    return false;
  }
  parent_.poll();
  auto& inbox = parent_.inbox();
  // A stop now is for a request already answered.
  while (!inbox.empty() && inbox.front().kind == FrameKind::Stop) inbox.pop_front();
  if (inbox.empty()) return true;
  const Frame& first = inbox.front();
  if (first.kind != FrameKind::Speak || first.request != request_ ||
      !std::ranges::equal(first.payload, order_)) {
    giveUp();
    return true;
  }
  // The parent asks for this very order: it is live from here on.
  inbox.pop_front();
  ahead_ = false;
  flush();
  return true;
}

void FrameSink::giveUp() {
  givenUp_ = true;
  out_.clear();
  // Room for a line or so stays for the next order; a runaway guess's goes.
  if (out_.capacity() > kMostKeptBytes) out_.shrink_to_fit();
}

}  // namespace sapi

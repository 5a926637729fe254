// What an engine hands its output to, and how a synthesis ended: plain types, shared by the speech
// library and its synthesis worker, which has no Qt.
#pragma once

#include <cstdint>
#include <span>

namespace sapi {

enum class SynthesisResult {
  Spoken,
  VoiceRefused,  // the engine has no such voice, or cannot set it
  Failed,
  WorkerMissing,  // the engine's worker program is not there (never sent by a worker)
};

// Receives an engine's output on the thread that runs the synthesis.
class SynthesisSink {
 public:
  virtual ~SynthesisSink() = default;
  // 16-bit mono samples at the engine's rate; answering false stops the synthesis.
  virtual bool audio(std::span<const int16_t> samples) = 0;
  // A word at a character position and length of the request's text, starting at a sample
  // counted from the start of this request's audio.
  virtual void word(int position, int length, int64_t sample) = 0;
  // A phoneme (our numbers, sapi/phoneme_numbers.h) and the one after it (0 at the end), lasting
  // durationMs, starting at a sample as for word().
  virtual void phoneme(int current, int next, int durationMs, int64_t sample) = 0;
  // The request's marks[index] was reached at a sample.
  virtual void bookmark(int index, int64_t sample) = 0;
  // The caller gave the request up (a stop or a skip): an engine that waits for anything (its turn,
  // a worker) looks at this now and then and ends the request at once; it then counts as spoken.
  // Any thread.
  virtual bool cancelled() const { return false; }
};

}  // namespace sapi

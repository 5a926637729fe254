// A voice's events on their way to the owner's thread, kept as plain data. A synchronous render of
// a book queues hundreds of thousands of them (phonemes, visemes, audio levels) while the owner's
// thread waits, so the queue packs each into a few bytes rather than holding an object apiece.
#pragma once

#include <QString>
#include <cstdint>
#include <deque>

namespace sapi {

class SpVoice;

struct VoiceEvent {
  VoiceEvent() = default;
  explicit VoiceEvent(long kind, long valueA = 0, long valueB = 0, long valueC = 0, QString eventText = {})
      : interest(kind), a(valueA), b(valueB), c(valueC), text(std::move(eventText)) {}

  long interest = 0;  // the kind: SVEWordBoundary, SVEPhoneme... (sapi/constants.h)
  long stream = 0;
  int64_t position = 0;  // in the stream's bytes
  // The kind's own values, in the order of its signal's arguments after the position:
  //   VoiceChange: character position      Bookmark: id, character position
  //   Word: character position, length
  //   Sentence: character position, length, and in c the sentence's number for the voice's status
  //   (the queue does not carry it: the signal has no place for it)
  //   Phoneme: duration, next phoneme, current phoneme   Viseme: duration, next viseme, current viseme
  //   AudioLevel: level
  long a = 0, b = 0, c = 0;
  QString text;  // Bookmark: the mark's text; VoiceChange: the voice token's id
};

// Emits the event's signal on the voice.
void emitVoiceEvent(SpVoice* voice, const VoiceEvent& event);

// First in, first out. Not thread-safe.
class VoiceEventQueue {
 public:
  bool empty() const { return bytes_.empty(); }
  void push(const VoiceEvent& event);
  // Takes the oldest event; false when there is none.
  bool pop(VoiceEvent& event);

 private:
  void putNumber(int64_t value);
  int64_t takeNumber();

  // Per event: a byte with the kind (and whether the stream changed), then the stream when it
  // changed, the position as a step from the one before, and the kind's values; each number in
  // 7-bit groups, signs folded into the lowest bit.
  std::deque<uint8_t> bytes_;
  std::deque<QString> texts_;
  long pushedStream_ = 0, poppedStream_ = 0;
  int64_t pushedPosition_ = 0, poppedPosition_ = 0;
};

}  // namespace sapi

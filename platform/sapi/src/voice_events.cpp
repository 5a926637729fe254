/*
 * Packs voice events into a byte queue and unpacks them in the same order. emitVoiceEvent turns an
 * unpacked event into the matching signal on the voice. push and pop each keep their own last
 * stream and position, so an event stores only changes from the one before it. Texts wait in a
 * separate queue in the same order.
 */
#include "voice_events.h"

#include <bit>

#include "sapi/voice.h"

namespace sapi {
namespace {

// The head byte's high bit marks a stream change; the low bits hold the interest's bit index, so
// an interest must be a single bit.
constexpr uint8_t kStreamChanged = 0x80;

// How many of a, b, c the kind uses.
int valuesOf(long interest) {
  // push and pop both rely on this count, so each kind must give the same answer on both sides.
  switch (interest) {
    case SVEPhoneme:
    case SVEViseme:
      return 3;
    case SVEBookmark:
    case SVEWordBoundary:
    case SVESentenceBoundary:
      return 2;
    case SVEVoiceChange:
    case SVEAudioLevel:
      return 1;
    default:
      return 0;
  }
}

bool carriesText(long interest) {
  return interest == SVEBookmark || interest == SVEVoiceChange;
}

}  // namespace

void emitVoiceEvent(SpVoice* v, const VoiceEvent& e) {
  switch (e.interest) {
    case SVEStartInputStream:
      emit v->StartStream(e.stream, e.position);
      break;
    case SVEEndInputStream:
      emit v->EndStream(e.stream, e.position);
      break;
    case SVEVoiceChange:
      emit v->VoiceChange(e.stream, e.position, SpObjectToken(e.text), e.a);
      break;
    case SVEBookmark:
      emit v->Bookmark(e.stream, e.position, e.text, e.a, e.b);
      break;
    case SVEWordBoundary:
      emit v->Word(e.stream, e.position, e.a, e.b);
      break;
    case SVEPhoneme:
      // The phoneme values are narrowed to short, and 0 fills the unused argument.
      emit v->Phoneme(e.stream, e.position, e.a, short(e.b), 0, short(e.c));
      break;
    case SVESentenceBoundary:
      emit v->Sentence(e.stream, e.position, e.a, e.b);
      break;
    case SVEViseme:
      emit v->Viseme(e.stream, e.position, e.a, e.b, 0, e.c);
      break;
    case SVEAudioLevel:
      emit v->AudioLevel(e.stream, e.position, e.a);
      break;
    default:
      break;
  }
}

void VoiceEventQueue::putNumber(int64_t value) {
  // Folds the sign into the lowest bit: 0→0, -1→1, 1→2, -2→3, which keeps small negative numbers
  // short.
  uint64_t folded = (uint64_t(value) << 1) ^ uint64_t(value >> 63);
  // Writes the low 7 bits first, with the high bit set while more follow. Example: 600 is written
  // as the bytes 0xD8, 0x04.
  while (folded >= 0x80) {
    bytes_.push_back(uint8_t(folded | 0x80));
    folded >>= 7;
  }
  bytes_.push_back(uint8_t(folded));
}

int64_t VoiceEventQueue::takeNumber() {
  uint64_t folded = 0;
  for (int shift = 0;; shift += 7) {
    // Assumes the bytes are there; only pop calls this, after it has read a head byte.
    const uint8_t byte = bytes_.front();
    bytes_.pop_front();
    folded |= uint64_t(byte & 0x7F) << shift;
    if (!(byte & 0x80)) break;
  }
  // Unfolds the sign: 3 gives 1 ^ -1 = -2.
  return int64_t(folded >> 1) ^ -int64_t(folded & 1);
}

void VoiceEventQueue::push(const VoiceEvent& e) {
  const bool streamChanged = e.stream != pushedStream_;
  // Example: interest 0x20 is stored as index 5.
  bytes_.push_back(uint8_t(std::countr_zero(uint64_t(e.interest))) | (streamChanged ? kStreamChanged : 0));
  if (streamChanged) putNumber(e.stream);
  pushedStream_ = e.stream;
  // Positions 1000 and then 1600 store 600 for the second event.
  putNumber(int64_t(uint64_t(e.position) - uint64_t(pushedPosition_)));  // wraps rather than overflows
  pushedPosition_ = e.position;
  const long values[] = {e.a, e.b, e.c};
  for (int i = 0; i < valuesOf(e.interest); ++i) putNumber(values[i]);
  if (carriesText(e.interest)) texts_.push_back(e.text);
}

bool VoiceEventQueue::pop(VoiceEvent& e) {
  if (bytes_.empty()) return false;
  const uint8_t head = bytes_.front();
  bytes_.pop_front();
  e.interest = 1L << (head & ~kStreamChanged);
  if (head & kStreamChanged) poppedStream_ = long(takeNumber());
  e.stream = poppedStream_;
  poppedPosition_ = int64_t(uint64_t(poppedPosition_) + uint64_t(takeNumber()));
  e.position = poppedPosition_;
  long* values[] = {&e.a, &e.b, &e.c};
  // Values the kind does not carry come back as 0.
  for (int i = 0; i < 3; ++i) *values[i] = i < valuesOf(e.interest) ? long(takeNumber()) : 0;
  if (carriesText(e.interest)) {
    // Texts are queued in the same order as their events, so the front text belongs to this event.
    e.text = std::move(texts_.front());
    texts_.pop_front();
  } else {
    e.text.clear();
  }
  return true;
}

}  // namespace sapi

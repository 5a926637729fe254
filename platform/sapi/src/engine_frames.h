// The frames between the speech program (or a control's host) and its synthesis worker process,
// over a stream socket: a kind byte, the payload's length (4 bytes, little-endian), the number of the
// request the frame belongs to (4 bytes, little-endian) and the payload. The parent numbers each
// request and may send a stop with its number; the worker answers with the request's sound and
// events in order and one end frame, all with the request's number, so the parent can drop an
// answer that belongs to no request it waits for. After a request the parent may send the one it expects
// next: the worker speaks it while the parent writes the sound, and answers it at once when it comes. Each
// side reads the other's bytes through FrameReader, which never trusts a length beyond its limit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "espeak_voice_catalog.h"
#include "synthesis_settings.h"
#include "synthesis_sink.h"

namespace sapi {

enum class FrameKind : uint8_t {
  Speak = 1,      // parent -> worker: a SynthesisRequest
  Stop = 2,       // parent -> worker: the request's sink wants no more
  Ahead = 3,      // parent -> worker: the request likely to come next, to be spoken meanwhile
  Ready = 16,     // worker -> parent, once at its start: the engine's sample rate (0: it could not start)
  Audio = 17,     // 16-bit samples
  Word = 18,      // position, length, sample
  Phoneme = 19,   // current, next, duration in ms, sample
  Bookmark = 20,  // mark index, sample
  Done = 21,      // the request's SynthesisResult
  // worker -> parent, once after Ready: the engine's voices and variants
  VoiceList = 22,
};

struct Frame {
  FrameKind kind = FrameKind::Done;
  uint32_t request = 0;  // the number of the request it belongs to (0: none, as Ready)
  std::vector<uint8_t> payload;
};

// A frame read where it lies in its reader's buffer.
struct FrameView {
  FrameKind kind = FrameKind::Done;
  uint32_t request = 0;
  std::span<const uint8_t> payload;
};

constexpr size_t kFrameHeaderSize = 9;

// A pause inside an order's text, before the unit at index `at`.
struct OrderBreak {
  int32_t at = 0;
  int32_t ms = 0;
  bool operator==(const OrderBreak&) const = default;
};

// A request as the worker needs it: the engine's own voice name (resolved by the parent), the
// language variant whose character filter applies, and the text with its settings (each sent as
// 4 bytes). The text is in
// UTF-16 units as the caller has it, so positions in it mean the same on both sides.
struct SpeakOrder : SynthesisSettings {
  std::string engineVoice;      // for espeak_SetVoiceByName
  std::string languageVariant;  // "en-us+f3"
  std::u16string text;
  std::vector<OrderBreak> breaks;
  std::vector<int32_t> marks;  // where the request's marks stand, in order
};

std::vector<uint8_t> encodeFrame(FrameKind kind, std::span<const uint8_t> payload = {}, uint32_t request = 0);
// Gives a whole encoded frame the number of the request it belongs to.
void numberFrame(std::vector<uint8_t>& frame, uint32_t request);

std::vector<uint8_t> encodeSpeak(const SpeakOrder& order, uint32_t request = 0);
// The same order as an Ahead frame: its payload is the Speak frame's, byte for byte.
std::vector<uint8_t> encodeAhead(const SpeakOrder& order, uint32_t request = 0);
std::optional<SpeakOrder> decodeSpeak(std::span<const uint8_t> payload);

// The worker's events, each one frame.
struct WordEvent {
  int32_t position, length;
  int64_t sample;
};
struct PhonemeEvent {
  int32_t current, next, durationMs;
  int64_t sample;
};
struct BookmarkEvent {
  int32_t index;
  int64_t sample;
};
std::vector<uint8_t> encodeAudio(std::span<const int16_t> samples);
// The same frame, numbered, written at the end of `out`: a line's sound goes into one buffer with
// no copy on the way.
void appendAudioFrame(std::vector<uint8_t>& out, std::span<const int16_t> samples, uint32_t request);
std::vector<uint8_t> encodeWord(const WordEvent& event);
std::vector<uint8_t> encodePhoneme(const PhonemeEvent& event);
std::vector<uint8_t> encodeBookmark(const BookmarkEvent& event);
std::vector<uint8_t> encodeDone(SynthesisResult result);
std::vector<uint8_t> encodeReady(int32_t sampleRate);
std::vector<uint8_t> encodeVoiceList(const EspeakVoiceList& list);

// Payload decoders: nothing when the payload is not exactly one such value.
// Sound into `room`, which serves frame after frame: the samples are its first ones.
std::optional<std::span<const int16_t>> decodeAudioInto(std::span<const uint8_t> payload,
                                                        std::vector<int16_t>& room);
std::optional<WordEvent> decodeWord(std::span<const uint8_t> payload);
std::optional<PhonemeEvent> decodePhoneme(std::span<const uint8_t> payload);
std::optional<BookmarkEvent> decodeBookmark(std::span<const uint8_t> payload);
std::optional<SynthesisResult> decodeDone(std::span<const uint8_t> payload);
std::optional<int32_t> decodeReady(std::span<const uint8_t> payload);
std::optional<EspeakVoiceList> decodeVoiceList(std::span<const uint8_t> payload);

// Cuts a byte stream into frames. Bytes come in any pieces; a frame of an unknown kind or longer
// than the limit breaks the stream for good (the peer is not what it should be).
class FrameReader {
 public:
  explicit FrameReader(size_t maxPayload) : maxPayload_(maxPayload) {}
  void feed(std::span<const uint8_t> bytes);
  // Room for `size` more bytes at the end of what was fed, for a read to fill in place of feed();
  // added() then tells how many it filled.
  std::span<uint8_t> space(size_t size);
  void added(size_t size);
  // The next whole frame, if one has come.
  std::optional<Frame> next();
  // The same without a copy of its payload, which stays valid until the reader is fed or given
  // room again: a book's sound is handed on from where it was read.
  std::optional<FrameView> nextView();
  bool broken() const { return broken_; }

 private:
  size_t maxPayload_;
  std::vector<uint8_t> buffer_;
  size_t start_ = 0;   // where the unread bytes of buffer_ begin
  size_t filled_ = 0;  // where they end: the rest is room for the next read
  bool broken_ = false;
};

}  // namespace sapi

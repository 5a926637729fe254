/*
 * Converts speak orders, sound, word, phoneme and bookmark events, results, sample rates and voice
 * lists to byte frames and back. Each frame is a one-byte kind, a four-byte payload length, a
 * four-byte request number and then the payload, all little-endian. ByteWriter writes the fields;
 * ByteReader reads them with a failure that sticks, so each decoder reads every field unchecked
 * and then keeps the result through whole() only when nothing failed and every byte was used.
 * FrameReader gathers bytes that arrive in pieces of any size and hands out whole frames; a bad
 * header stops it for good.
 */
#include "engine_frames.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace sapi {
namespace {

// Little-endian fields, appended in order.
class ByteWriter {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
  }
  // Goes through uint32_t, so a negative value is written as its two's-complement bytes and i32()
  // reads it back unchanged.
  void i32(int32_t v) { u32(uint32_t(v)); }
  void i64(int64_t v) {
    for (int i = 0; i < 8; ++i) bytes_.push_back(uint8_t(uint64_t(v) >> (8 * i)));
  }
  // A length prefix and the raw bytes, with no terminator, so text holding zero bytes survives the
  // trip.
  void text(const std::string& s) {
    u32(uint32_t(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
  }
  // UTF-16 units as they are, so positions in the text mean the same on both sides.
  void units(const std::u16string& s) {
    u32(uint32_t(s.size()));
    for (char16_t c : s) {
      bytes_.push_back(uint8_t(c));
      bytes_.push_back(uint8_t(c >> 8));
    }
  }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads fields from outside bytes: a read past the end yields zeros and makes ok() false for good.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return at_ == bytes_.size(); }
  // The index is read only after take(1) has succeeded, so at_ - 1 is the byte just taken.
  uint8_t u8() { return take(1) ? bytes_[at_ - 1] : 0; }
  uint32_t u32() {
    if (!take(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(bytes_[at_ - 4 + size_t(i)]) << (8 * i);
    return v;
  }
  int32_t i32() { return int32_t(u32()); }
  int64_t i64() {
    if (!take(8)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(bytes_[at_ - 8 + size_t(i)]) << (8 * i);
    return int64_t(v);
  }
  // A length larger than what remains fails take(), which sets ok() false, and the text comes back
  // empty.
  std::string text() {
    const uint32_t n = u32();
    if (!take(n)) return {};
    return std::string(reinterpret_cast<const char*>(bytes_.data() + at_ - n), n);
  }
  std::u16string units() {
    const uint32_t n = u32();
    // The count is checked against half the remaining bytes before it is doubled, so a huge count
    // is refused rather than overflowing n * 2 when size_t is 32 bits.
    if (n > remaining() / 2 || !take(size_t(n) * 2)) {
      ok_ = false;
      return {};
    }
    std::u16string s(n, u'\0');
    const uint8_t* p = bytes_.data() + at_ - size_t(n) * 2;
    for (uint32_t i = 0; i < n; ++i) s[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
    return s;
  }
  // A count of items of `itemSize` bytes each, refused when the rest cannot hold them.
  uint32_t count(size_t itemSize) {
    // For example, a count of 1000 eight-byte items with 16 bytes left is refused, since 16 / 8 =
    // 2. The count then reads as 0, so the decoder's loop never runs billions of times on a forged
    // count.
    const uint32_t n = u32();
    if (n > remaining() / itemSize) ok_ = false;
    return ok_ ? n : 0;
  }

 private:
  size_t remaining() const { return bytes_.size() - at_; }
  // Once a read has failed, every later read fails too, even one that would fit, so fields after a
  // failure never come from misaligned bytes.
  bool take(size_t n) {
    if (!ok_ || n > remaining()) {
      ok_ = false;
      return false;
    }
    at_ += n;
    return true;
  }

  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

template <typename T>
std::optional<T> whole(const ByteReader& reader, T value) {
  if (!reader.ok() || !reader.atEnd()) return std::nullopt;
  return value;
}

// The bits of the one flags byte in a Speak payload. Bits not listed here are ignored on decoding.
enum SpeakFlag : uint8_t { kSpell = 1, kEmphasis = 2, kEndOfText = 4, kPunctuation = 8 };

// Any byte that matches no FrameKind falls out of the switch and counts as unknown.
bool knownKind(uint8_t kind) {
  switch (FrameKind(kind)) {
    case FrameKind::Speak:
    case FrameKind::Stop:
    case FrameKind::Ahead:
    case FrameKind::Ready:
    case FrameKind::Audio:
    case FrameKind::Word:
    case FrameKind::Phoneme:
    case FrameKind::Bookmark:
    case FrameKind::Done:
    case FrameKind::VoiceList:
      return true;
  }
  return false;
}

}  // namespace

// The request number is a plain copy that the receiving side can use to match frames to their
// request.
std::vector<uint8_t> encodeFrame(FrameKind kind, std::span<const uint8_t> payload, uint32_t request) {
  ByteWriter w;
  w.u8(uint8_t(kind));
  w.u32(uint32_t(payload.size()));
  w.u32(request);
  std::vector<uint8_t> frame = w.take();
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

// Overwrites only bytes 5 to 8 of a frame that is already encoded, so the same frame can be sent
// under another request number without encoding it again. A frame shorter than the header is left
// as it is.
void numberFrame(std::vector<uint8_t>& frame, uint32_t request) {
  if (frame.size() < kFrameHeaderSize) return;
  for (int i = 0; i < 4; ++i) frame[5 + size_t(i)] = uint8_t(request >> (8 * i));
}

namespace {

// The field order here must match decodeSpeak exactly, because neither side writes field names or
// tags.
std::vector<uint8_t> speakPayload(const SpeakOrder& order) {
  ByteWriter w;
  w.text(order.engineVoice);
  w.text(order.languageVariant);
  w.units(order.text);
  w.i32(int32_t(order.rate));
  w.i32(int32_t(order.volume));
  w.i32(int32_t(order.pitch));
  w.u8(uint8_t((order.spell ? kSpell : 0) | (order.emphasis ? kEmphasis : 0) |
               (order.endOfText ? kEndOfText : 0) | (order.punctuation ? kPunctuation : 0)));
  w.u32(uint32_t(order.breaks.size()));
  for (const OrderBreak& b : order.breaks) {
    w.i32(b.at);
    w.i32(b.ms);
  }
  w.u32(uint32_t(order.marks.size()));
  for (const int32_t at : order.marks) w.i32(at);
  return w.take();
}

}  // namespace

// Speak and Ahead share one payload layout. Only the kind byte tells the receiver whether this is
// the order to speak or the guessed next one.
std::vector<uint8_t> encodeSpeak(const SpeakOrder& order, uint32_t request) {
  return encodeFrame(FrameKind::Speak, speakPayload(order), request);
}

std::vector<uint8_t> encodeAhead(const SpeakOrder& order, uint32_t request) {
  return encodeFrame(FrameKind::Ahead, speakPayload(order), request);
}

std::optional<SpeakOrder> decodeSpeak(std::span<const uint8_t> payload) {
  ByteReader r(payload);
  SpeakOrder order;
  order.engineVoice = r.text();
  order.languageVariant = r.text();
  order.text = r.units();
  order.rate = r.i32();
  order.volume = r.i32();
  order.pitch = r.i32();
  const uint8_t flags = r.u8();
  order.spell = flags & kSpell;
  order.emphasis = flags & kEmphasis;
  order.endOfText = flags & kEndOfText;
  order.punctuation = flags & kPunctuation;
  // Each break is two i32 values, 8 bytes, which is why the count is checked against 8 bytes per
  // item. Each mark is one i32, 4 bytes.
  for (uint32_t n = r.count(8); n > 0; --n) {
    OrderBreak b;
    b.at = r.i32();
    b.ms = r.i32();
    order.breaks.push_back(b);
  }
  for (uint32_t n = r.count(4); n > 0; --n) order.marks.push_back(r.i32());
  // Positions outside the text would send the engine's text builder past its end.
  const int size = int(order.text.size());
  for (const OrderBreak& b : order.breaks)
    if (b.at < 0 || b.at > size) return std::nullopt;
  for (const int32_t at : order.marks)
    if (at < 0 || at > size) return std::nullopt;
  return whole(r, std::move(order));
}

// Writes a request number of 0. appendAudioFrame is used when the frame is to be added to an
// existing buffer instead.
std::vector<uint8_t> encodeAudio(std::span<const int16_t> samples) {
  std::vector<uint8_t> frame;
  appendAudioFrame(frame, samples, 0);
  return frame;
}

// Writes the header and samples in place after the bytes already in out, so many frames can go
// into one buffer without a vector for each frame.
void appendAudioFrame(std::vector<uint8_t>& out, std::span<const int16_t> samples, uint32_t request) {
  const size_t at = out.size();
  out.resize(at + kFrameHeaderSize + samples.size_bytes());
  uint8_t* frame = out.data() + at;
  const auto put32 = [](uint8_t* to, uint32_t v) {
    for (int i = 0; i < 4; ++i) to[i] = uint8_t(v >> (8 * i));
  };
  frame[0] = uint8_t(FrameKind::Audio);
  put32(frame + 1, uint32_t(samples.size_bytes()));
  put32(frame + 5, request);
  uint8_t* payload = frame + kFrameHeaderSize;
  // The samples' own bytes are the frame's on a little-endian machine: a book's sound is copied
  // as one block per frame rather than byte by byte.
  if constexpr (std::endian::native == std::endian::little) {
    if (!samples.empty()) std::memcpy(payload, samples.data(), samples.size_bytes());
  } else {
    for (size_t i = 0; i < samples.size(); ++i) {
      payload[2 * i] = uint8_t(uint16_t(samples[i]));
      payload[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
  }
}

std::vector<uint8_t> encodeWord(const WordEvent& e) {
  ByteWriter w;
  w.i32(e.position);
  w.i32(e.length);
  w.i64(e.sample);
  return encodeFrame(FrameKind::Word, w.take());
}

std::vector<uint8_t> encodePhoneme(const PhonemeEvent& e) {
  ByteWriter w;
  w.i32(e.current);
  w.i32(e.next);
  w.i32(e.durationMs);
  w.i64(e.sample);
  return encodeFrame(FrameKind::Phoneme, w.take());
}

std::vector<uint8_t> encodeBookmark(const BookmarkEvent& e) {
  ByteWriter w;
  w.i32(e.index);
  w.i64(e.sample);
  return encodeFrame(FrameKind::Bookmark, w.take());
}

std::vector<uint8_t> encodeDone(SynthesisResult result) {
  const uint8_t value = uint8_t(result);
  return encodeFrame(FrameKind::Done, std::span(&value, 1));
}

std::vector<uint8_t> encodeReady(int32_t sampleRate) {
  ByteWriter w;
  w.i32(sampleRate);
  return encodeFrame(FrameKind::Ready, w.take());
}

// Each list a count and its entries; a voice's languages a count and (name, priority) pairs.
std::vector<uint8_t> encodeVoiceList(const EspeakVoiceList& list) {
  ByteWriter w;
  w.u32(uint32_t(list.voices.size()));
  for (const EspeakVoiceEntry& voice : list.voices) {
    w.text(voice.identifier);
    w.text(voice.name);
    w.u32(uint32_t(voice.languages.size()));
    for (const auto& [language, priority] : voice.languages) {
      w.text(language);
      w.i32(priority);
    }
  }
  w.u32(uint32_t(list.variants.size()));
  for (const EspeakVariantEntry& variant : list.variants) {
    w.text(variant.file);
    w.text(variant.name);
    w.u8(uint8_t(variant.gender));
  }
  return encodeFrame(FrameKind::VoiceList, w.take());
}

std::optional<std::span<const int16_t>> decodeAudioInto(std::span<const uint8_t> payload,
                                                        std::vector<int16_t>& room) {
  // An odd byte count cannot be whole 16-bit samples and is refused.
  if (payload.size() % 2 != 0) return std::nullopt;
  const size_t count = payload.size() / 2;
  // The room only grows: setting it to zeros at every frame would cost as much as the copy.
  if (room.size() < count) room.resize(count);
  if constexpr (std::endian::native == std::endian::little) {
    if (count > 0) std::memcpy(room.data(), payload.data(), payload.size());
  } else {
    for (size_t i = 0; i < count; ++i)
      room[i] = int16_t(uint16_t(payload[2 * i] | (payload[2 * i + 1] << 8)));
  }
  // The span points into room, so it is valid only until room is next resized. Its size is count,
  // not room.size(), which may be larger from an earlier frame.
  return std::span<const int16_t>(room.data(), count);
}

std::optional<WordEvent> decodeWord(std::span<const uint8_t> payload) {
  ByteReader r(payload);
  WordEvent e;
  e.position = r.i32();
  e.length = r.i32();
  e.sample = r.i64();
  return whole(r, e);
}

std::optional<PhonemeEvent> decodePhoneme(std::span<const uint8_t> payload) {
  ByteReader r(payload);
  PhonemeEvent e;
  e.current = r.i32();
  e.next = r.i32();
  e.durationMs = r.i32();
  e.sample = r.i64();
  return whole(r, e);
}

std::optional<BookmarkEvent> decodeBookmark(std::span<const uint8_t> payload) {
  ByteReader r(payload);
  BookmarkEvent e;
  e.index = r.i32();
  e.sample = r.i64();
  return whole(r, e);
}

std::optional<SynthesisResult> decodeDone(std::span<const uint8_t> payload) {
  ByteReader r(payload);
  const uint8_t value = r.u8();
  // Only enumerators up to Failed are accepted, so a byte that names no SynthesisResult is refused
  // before the cast.
  if (value > uint8_t(SynthesisResult::Failed)) return std::nullopt;
  return whole(r, SynthesisResult(value));
}

std::optional<int32_t> decodeReady(std::span<const uint8_t> payload) {
  ByteReader r(payload);
  const int32_t rate = r.i32();
  return whole(r, rate);
}

std::optional<EspeakVoiceList> decodeVoiceList(std::span<const uint8_t> payload) {
  ByteReader r(payload);
  EspeakVoiceList list;
  // The least each entry takes: its names' lengths (and a language's priority, a variant's gender).
  for (uint32_t n = r.count(12); n > 0; --n) {
    EspeakVoiceEntry voice;
    voice.identifier = r.text();
    voice.name = r.text();
    // Each language needs at least its length prefix and its priority, 4 + 4 bytes.
    for (uint32_t languages = r.count(8); languages > 0; --languages) {
      std::string language = r.text();
      // The name is read into a local first because the evaluation order of function arguments is
      // unspecified: reading text and priority inline could read them in the wrong order.
      voice.languages.emplace_back(std::move(language), r.i32());
    }
    list.voices.push_back(std::move(voice));
  }
  // Each variant needs at least 4 + 4 bytes of length prefixes and 1 gender byte, which makes 9.
  for (uint32_t n = r.count(9); n > 0; --n) {
    EspeakVariantEntry variant;
    variant.file = r.text();
    variant.name = r.text();
    const uint8_t gender = r.u8();
    // A gender byte beyond Female would make an enum value with no meaning, so the whole list is
    // refused.
    if (gender > uint8_t(VoiceGender::Female)) return std::nullopt;
    variant.gender = VoiceGender(gender);
    list.variants.push_back(std::move(variant));
  }
  return whole(r, std::move(list));
}

// The same steps a caller can take in two parts: ask space() for room, read into it directly, then
// report the count with added().
void FrameReader::feed(std::span<const uint8_t> bytes) {
  const std::span<uint8_t> room = space(bytes.size());
  std::copy(bytes.begin(), bytes.end(), room.begin());
  added(bytes.size());
}

std::span<uint8_t> FrameReader::space(size_t size) {
  // What was read already goes before the buffer grows again.
  if (start_ > 0 && start_ >= filled_ / 2) {
    std::copy(buffer_.begin() + long(start_), buffer_.begin() + long(filled_), buffer_.begin());
    filled_ -= start_;
    start_ = 0;
  }
  // Only the room that was never written is set when the buffer grows, and only once.
  if (buffer_.size() < filled_ + size) buffer_.resize(filled_ + size);
  return std::span(buffer_).subspan(filled_, size);
}

void FrameReader::added(size_t size) {
  // Clamped, so reporting more bytes than space() offered cannot mark unwritten bytes as filled.
  filled_ = std::min(filled_ + size, buffer_.size());
}

std::optional<Frame> FrameReader::next() {
  const auto view = nextView();
  if (!view) return std::nullopt;
  return Frame{view->kind, view->request, {view->payload.begin(), view->payload.end()}};
}

std::optional<FrameView> FrameReader::nextView() {
  // After a bad header there is no way to find the next frame boundary, so the reader stays broken
  // and returns nothing from then on.
  if (broken_ || filled_ - start_ < kFrameHeaderSize) return std::nullopt;
  const uint8_t* header = buffer_.data() + start_;
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i) length |= uint32_t(header[1 + i]) << (8 * i);
  // The length is checked before the payload has arrived, so a forged length above maxPayload_
  // cannot make the buffer grow without limit while it waits.
  if (!knownKind(header[0]) || length > maxPayload_) {
    broken_ = true;
    return std::nullopt;
  }
  // The header is complete but the payload is not yet here; start_ is unchanged, so the same
  // header is read again after the next feed.
  if (filled_ - start_ - kFrameHeaderSize < length) return std::nullopt;
  FrameView frame;
  frame.kind = FrameKind(header[0]);
  for (int i = 0; i < 4; ++i) frame.request |= uint32_t(header[5 + i]) << (8 * i);
  // The payload is a view into buffer_ and is not copied. It stays valid only until the next
  // space() or feed() call, which may move or resize the buffer; next() copies it for callers that
  // keep it longer.
  frame.payload = std::span(buffer_).subspan(start_ + kFrameHeaderSize, length);
  start_ += kFrameHeaderSize + length;
  // The bytes stay where they are until the next room is asked for.
  if (start_ == filled_) start_ = filled_ = 0;
  return frame;
}

}  // namespace sapi

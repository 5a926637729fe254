// The frames between a process and its synthesis worker: what one side encodes the other decodes
// as it was, however the bytes are cut, and bytes that are not a well-formed frame or payload are
// refused, never read past their end.
#include <gtest/gtest.h>

#include "engine_frames.h"
#include "speak_order_of.h"

namespace sapi {
namespace {

std::vector<uint8_t> payloadOf(const std::vector<uint8_t>& frame) {
  return {frame.begin() + long(kFrameHeaderSize), frame.end()};
}

// Made as the library makes its orders, from a request.
SpeakOrder sampleOrder() {
  SynthesisRequest r;
  r.text = QString::fromUtf8("Hello \xe1\x9e\xa2\xd4\xbc w\xc3\xb6rld \xf0\x9f\x98\x80.");
  r.rate = -3;
  r.volume = 70;
  r.pitch = 4;
  r.spell = true;
  r.endOfText = false;
  r.punctuation = true;
  r.breaks = {{2, 500}, {int(r.text.size()), 30}};
  r.marks = {{0, "first", 0}, {6, "second", 3}};
  return speakOrderOf(r, "gmw/en-US+f3", "en-us+f3");
}

// Names as odd as a voice folder may hold: blanks, UTF-8, an empty name, a byte of zero, a voice
// without languages, priorities outside a byte's sign, and an empty list of variants' neighbour.
EspeakVoiceList oddVoiceList() {
  return {
      {
          {"gmw/en-GB-x-rp",
           "English (Received Pronunciation)",
           {{"en-gb-x-rp", 5}, {"en-gb", 4}, {"en", 2}}},
          {"art/py",
           "Py\xc3\xb1"
           "agal \xe1\x9e\xa2",
           {{"py", -3}}},
          {"mb/odd", "", {}},
          {std::string("zle/ru\0x", 8), "Russian_(Latvia)", {{"ru-lv", 255}, {"", 0}}},
      },
      {
          {"f2", "female2", VoiceGender::Female},
          {"m1", "male 1", VoiceGender::Male},
          {"Alicia", "", VoiceGender::Unknown},
      },
  };
}

TEST(EngineFrames, AVoiceListComesThroughWhole) {
  for (const EspeakVoiceList& sent :
       {oddVoiceList(), EspeakVoiceList{}, EspeakVoiceList{oddVoiceList().voices, {}}}) {
    const auto frame = encodeVoiceList(sent);
    ASSERT_EQ(frame[0], uint8_t(FrameKind::VoiceList));
    const auto got = decodeVoiceList(payloadOf(frame));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, sent);  // every entry, in order
  }
  // Its frame is one a reader takes, as the parent reads the worker's.
  FrameReader reader(size_t(1) << 20);
  reader.feed(encodeVoiceList(oddVoiceList()));
  const auto frame = reader.next();
  ASSERT_TRUE(frame);
  EXPECT_EQ(decodeVoiceList(frame->payload), oddVoiceList());
}

TEST(EngineFrames, ARequestComesThroughWhole) {
  const SpeakOrder sent = sampleOrder();
  const auto frame = encodeSpeak(sent);
  ASSERT_EQ(frame[0], uint8_t(FrameKind::Speak));
  const auto got = decodeSpeak(payloadOf(frame));
  ASSERT_TRUE(got);
  const SpeakOrder &a = *got, &b = sent;
  EXPECT_EQ(a.engineVoice, b.engineVoice);
  EXPECT_EQ(a.languageVariant, b.languageVariant);
  EXPECT_EQ(QString::fromStdU16String(a.text),
            QString::fromUtf8("Hello \xe1\x9e\xa2\xd4\xbc w\xc3\xb6rld \xf0\x9f\x98\x80."))
      << "surrogate pairs too";
  EXPECT_EQ(std::tie(a.rate, a.volume, a.pitch), std::make_tuple(-3L, 70L, 4L));
  EXPECT_EQ(std::tie(a.spell, a.emphasis, a.endOfText, a.punctuation),
            std::make_tuple(true, false, false, true));
  EXPECT_EQ(a.breaks, (std::vector<OrderBreak>{{2, 500}, {int(b.text.size()), 30}}));
  EXPECT_EQ(a.marks, (std::vector<int32_t>{0, 6}));
}

// The parent and its worker may come from different builds of one install: a Speak frame's bytes
// stay as they were, field by field.
TEST(EngineFrames, ASpeakFrameKeepsItsBytes) {
  // clang-format off
  const std::vector<uint8_t> expected = {
      0x01, 0x71, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01,                     // kind, length, request
      0x0c, 0x00, 0x00, 0x00, 'g', 'm', 'w', '/', 'e', 'n', '-', 'U', 'S', '+', 'f', '3',  // engine voice
      0x08, 0x00, 0x00, 0x00, 'e', 'n', '-', 'u', 's', '+', 'f', '3',            // language variant
      0x12, 0x00, 0x00, 0x00,                                                    // text: 18 UTF-16 units
      'H', 0, 'e', 0, 'l', 0, 'l', 0, 'o', 0, ' ', 0, 0xa2, 0x17, 0x3c, 0x05, ' ', 0,
      'w', 0, 0xf6, 0, 'r', 0, 'l', 0, 'd', 0, ' ', 0, 0x3d, 0xd8, 0x00, 0xde, '.', 0,
      0xfd, 0xff, 0xff, 0xff, 0x46, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,    // rate, volume, pitch
      0x09,                                                                      // spell, punctuation
      0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xf4, 0x01, 0x00, 0x00,    // breaks: at 2, 500 ms
      0x12, 0x00, 0x00, 0x00, 0x1e, 0x00, 0x00, 0x00,                            //   at 18, 30 ms
      0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,    // marks at 0 and 6
  };
  // clang-format on
  EXPECT_EQ(encodeSpeak(sampleOrder(), 0x01020304), expected);
  std::vector<uint8_t> ahead = expected;
  ahead[0] = uint8_t(FrameKind::Ahead);
  EXPECT_EQ(encodeAhead(sampleOrder(), 0x01020304), ahead);
}

TEST(EngineFrames, EventsComeThroughWhole) {
  const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
  std::vector<int16_t> room(2 * samples.size(), 7);  // left larger by an earlier frame
  const auto sound = decodeAudioInto(payloadOf(encodeAudio(samples)), room);
  ASSERT_TRUE(sound);
  EXPECT_EQ(std::vector<int16_t>(sound->begin(), sound->end()), samples);
  const auto word = decodeWord(payloadOf(encodeWord({7, 5, int64_t(1) << 40})));
  ASSERT_TRUE(word);
  EXPECT_EQ(std::tie(word->position, word->length, word->sample), std::make_tuple(7, 5, int64_t(1) << 40));
  const auto phoneme = decodePhoneme(payloadOf(encodePhoneme({12, 0, 85, 22050})));
  ASSERT_TRUE(phoneme);
  EXPECT_EQ(std::tie(phoneme->current, phoneme->next, phoneme->durationMs, phoneme->sample),
            std::make_tuple(12, 0, 85, int64_t(22050)));
  const auto mark = decodeBookmark(payloadOf(encodeBookmark({3, 99})));
  ASSERT_TRUE(mark);
  EXPECT_EQ(std::tie(mark->index, mark->sample), std::make_tuple(3, int64_t(99)));
  EXPECT_EQ(decodeDone(payloadOf(encodeDone(SynthesisResult::VoiceRefused))), SynthesisResult::VoiceRefused);
  EXPECT_EQ(decodeReady(payloadOf(encodeReady(22050))), 22050);
}

TEST(EngineFrames, PayloadsThatAreNotOneValueAreRefused) {
  const auto speak = payloadOf(encodeSpeak(sampleOrder()));
  struct Case {
    const char* what;
    bool refused;
  };
  auto cut = [](std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
  };
  auto extended = [](std::vector<uint8_t> bytes) {
    bytes.push_back(0);
    return bytes;
  };
  // The text's length field (after the two names) claims more units than the payload holds.
  auto longText = speak;
  const size_t textLength = 4 + sampleOrder().engineVoice.size() + 4 + sampleOrder().languageVariant.size();
  longText[textLength + 3] = 0x7f;
  // A break after the end of the text.
  SpeakOrder outside = sampleOrder();
  outside.breaks = {{int(outside.text.size()) + 1, 10}};
  SpeakOrder negativeMark = sampleOrder();
  negativeMark.marks = {-1};
  const auto voices = payloadOf(encodeVoiceList(oddVoiceList()));
  // The first voice's count of languages claims more than the payload holds.
  auto manyLanguages = voices;
  const size_t languageCount =
      4 + 4 + oddVoiceList().voices[0].identifier.size() + 4 + oddVoiceList().voices[0].name.size();
  manyLanguages[languageCount + 3] = 0x7f;
  // The last variant's gender is none of the three.
  auto oddGender = voices;
  oddGender.back() = 3;
  std::vector<int16_t> room;
  // clang-format off
  const std::pair<const char*, bool> cases[] = {
      {"the whole request",           !decodeSpeak(speak).has_value()},
      {"a request cut short",         decodeSpeak(cut(speak, speak.size() - 1)).has_value()},
      {"a request with a byte more",  decodeSpeak(extended(speak)).has_value()},
      {"an empty request",            decodeSpeak({}).has_value()},
      {"a text longer than the rest", decodeSpeak(longText).has_value()},
      {"a break past the text",       decodeSpeak(payloadOf(encodeSpeak(outside))).has_value()},
      {"a mark before the text",      decodeSpeak(payloadOf(encodeSpeak(negativeMark))).has_value()},
      {"an odd byte of sound",        decodeAudioInto(std::vector<uint8_t>(3), room).has_value()},
      {"a word cut short",            decodeWord(std::vector<uint8_t>(15)).has_value()},
      {"a phoneme with a byte more",  decodePhoneme(std::vector<uint8_t>(21)).has_value()},
      {"a bookmark cut short",        decodeBookmark(std::vector<uint8_t>(11)).has_value()},
      {"an end of no known result",   decodeDone(std::vector<uint8_t>{9}).has_value()},
      {"an empty end",                decodeDone({}).has_value()},
      {"the whole voice list",        !decodeVoiceList(voices).has_value()},
      {"a voice list cut short",      decodeVoiceList(cut(voices, voices.size() - 1)).has_value()},
      {"a voice list with a byte more", decodeVoiceList(extended(voices)).has_value()},
      {"an empty voice list payload", decodeVoiceList({}).has_value()},
      {"more languages than bytes",   decodeVoiceList(manyLanguages).has_value()},
      {"a variant of no gender",      decodeVoiceList(oddGender).has_value()},
  };
  // clang-format on
  for (const auto& [what, wrong] : cases) EXPECT_FALSE(wrong) << what;
}

TEST(FrameReader, FindsFramesHoweverTheBytesAreCut) {
  std::vector<uint8_t> stream;
  std::vector<std::vector<uint8_t>> frames = {encodeReady(22050),
                                              encodeAudio(std::vector<int16_t>(3000, 7)),
                                              encodeWord({1, 2, 3}),
                                              encodeFrame(FrameKind::Stop, {}, 0x01020304),
                                              encodeDone(SynthesisResult::Spoken),
                                              encodeSpeak(sampleOrder(), 0xfffffffe)};
  // Each frame carries the number of its request, the first (Ready) none.
  const std::vector<uint32_t> requests = {0, 7, 7, 0x01020304, 7, 0xfffffffe};
  for (size_t i = 1; i < 3; ++i) numberFrame(frames[i], 7);
  numberFrame(frames[4], 7);
  for (const auto& f : frames) stream.insert(stream.end(), f.begin(), f.end());
  // Fed in pieces, or read in place as a socket fills the room it is given: a read may fill less
  // than the room, and a frame read in place is taken before the next read moves what is left.
  for (const bool inPlace : {false, true}) {
    for (size_t piece : {size_t(1), size_t(4), size_t(5), size_t(7), size_t(4096), stream.size()}) {
      FrameReader reader(1 << 20);
      std::vector<Frame> got;
      for (size_t at = 0; at < stream.size(); at += piece) {
        const auto bytes = std::span(stream).subspan(at, std::min(piece, stream.size() - at));
        if (inPlace) {
          const std::span<uint8_t> room = reader.space(bytes.size() + 4096);
          std::copy(bytes.begin(), bytes.end(), room.begin());
          reader.added(bytes.size());
          while (auto f = reader.nextView())
            got.push_back({f->kind, f->request, {f->payload.begin(), f->payload.end()}});
        } else {
          reader.feed(bytes);
          while (auto f = reader.next()) got.push_back(std::move(*f));
        }
      }
      ASSERT_EQ(got.size(), frames.size()) << "pieces of " << piece << (inPlace ? ", in place" : "");
      for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(uint8_t(got[i].kind), frames[i][0]);
        EXPECT_EQ(got[i].request, requests[i]);
        EXPECT_EQ(got[i].payload, payloadOf(frames[i])) << "frame " << i << " in pieces of " << piece;
      }
      EXPECT_FALSE(reader.broken());
    }
  }
}

TEST(FrameReader, AStreamWithAFrameItCannotTakeIsBrokenForGood) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // clang-format off
  const Case cases[] = {
      {"an unknown kind",          {0x63, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a kind of zero",           {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a frame over the limit",   {uint8_t(FrameKind::Audio), 0x01, 0x01, 0, 0, 1, 0, 0, 0}},
      {"a length of four giga",    {uint8_t(FrameKind::Audio), 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0}},
  };
  // clang-format on
  for (const Case& c : cases) {
    FrameReader reader(256);
    reader.feed(c.bytes);
    reader.feed(encodeDone(SynthesisResult::Spoken));
    EXPECT_FALSE(reader.next()) << c.what;
    EXPECT_TRUE(reader.broken()) << c.what;
  }
  FrameReader reader(256);
  reader.feed(std::vector<uint8_t>(encodeAudio(std::vector<int16_t>(128, 1))));  // exactly the limit
  EXPECT_TRUE(reader.next());
}

}  // namespace
}  // namespace sapi

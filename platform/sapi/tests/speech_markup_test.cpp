#include "speech_markup.h"

#include <gtest/gtest.h>

namespace sapi {
namespace {

struct Expected {
  Expected(const char* text, std::vector<int> positions = {}, long rate = 0, long volume = 100,
           long pitch = 0, const char* voice = "", bool spell = false, bool emphasis = false,
           long silenceMs = -1)
      : text(text),
        positions(std::move(positions)),
        rate(rate),
        volume(volume),
        pitch(pitch),
        voice(voice),
        spell(spell),
        emphasis(emphasis),
        silenceMs(silenceMs) {}
  const char* text;
  std::vector<int> positions;  // empty: check only the text
  long rate, volume, pitch;
  const char* voice;
  bool spell, emphasis;
  long silenceMs;  // >= 0: a silence segment
};

void expectSegments(const QString& input, const std::vector<Expected>& expected, MarkupState initial = {}) {
  SCOPED_TRACE(input.toStdString());
  auto parsed = parseSpeechMarkup(input, true, initial);
  ASSERT_EQ(parsed.segments.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Segment& s = parsed.segments[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(i);
    if (e.silenceMs >= 0) {
      ASSERT_EQ(s.breaks.size(), 1u);
      EXPECT_EQ(s.breaks[0].ms, e.silenceMs);
    } else {
      EXPECT_TRUE(s.breaks.empty());
    }
    EXPECT_EQ(s.text.toStdString(), e.text);
    if (!e.positions.empty()) {
      EXPECT_EQ(s.sourcePositions, e.positions);
    }
    EXPECT_EQ(s.state.rate, e.rate);
    EXPECT_EQ(s.state.volume, e.volume);
    EXPECT_EQ(s.state.pitch, e.pitch);
    EXPECT_EQ(s.state.voiceRequired.toStdString(), e.voice);
    EXPECT_EQ(s.spell, e.spell);
    EXPECT_EQ(s.emphasis, e.emphasis);
  }
}

TEST(SpeechMarkup, EmptyTagsSetTheStateForTheRestOfTheText) {
  expectSegments(R"(Hello <RATE ABSSPEED="5"/>world)",
                 {{"Hello ", {0, 1, 2, 3, 4, 5}}, {"world", {26, 27, 28, 29, 30}, 5}});
  expectSegments(R"(<pitch absmiddle="-3"/>a<Volume Level='40'/>b)",
                 {{"a", {23}, 0, 100, -3}, {"b", {44}, 0, 40, -3}});
  expectSegments(R"(<VOICE REQUIRED="Name=Anna"/>hi)", {{"hi", {}, 0, 100, 0, "Name=Anna"}});
  // Values beyond the range are held at its ends.
  expectSegments(R"(<RATE ABSSPEED="25"/>a<VOLUME LEVEL="-5"/>b)", {{"a", {}, 10}, {"b", {}, 10, 0}});
}

TEST(SpeechMarkup, ContainersRestoreWhatTheyChanged) {
  expectSegments(R"(a<RATE ABSSPEED="2">b<RATE ABSSPEED="4">c</RATE>d</RATE>e)",
                 {{"a"}, {"b", {}, 2}, {"c", {}, 4}, {"d", {}, 2}, {"e"}});
  // The quoted-text voice wraps a passage in three containers.
  expectSegments(
      R"(He said "<VOICE REQUIRED="Name=Bruno"><RATE ABSSPEED="2"><PITCH ABSMIDDLE="-3">"hi"</PITCH></RATE></VOICE>.)",
      {{"He said \""}, {"\"hi\"", {}, 2, 100, -3, "Name=Bruno"}, {"."}});
  // A closing tag without its opening one changes nothing.
  expectSegments(R"(a</PITCH>b)", {{"ab", {0, 9}}});
}

TEST(SpeechMarkup, CharacterReferencesStandForTheirCharactersAndVoicesForAllTheirConditions) {
  expectSegments("a&amp;b &lt;&gt;&quot;&apos;&#65;&#x1F44D;",
                 {{"a&b <>\"'A\U0001F44D", {0, 1, 6, 7, 8, 12, 16, 22, 28, 33, 33}}});
  // Not references: left as they stand.
  expectSegments("AT&T &nbsp; &#0; &#xD800; &", {{"AT&T &nbsp; &#0; &#xD800; &"}});
  expectSegments(R"(<VOICE REQUIRED=" Gender = Female;Age=Adult ">x</VOICE>)",
                 {{"x", {}, 0, 100, 0, "Gender=Female;Age=Adult"}});
}

TEST(SpeechMarkup, SilenceSpellAndEmphasis) {
  expectSegments(R"('<SILENCE MSEC="1500"/>'.)", {{"''.", {0, 23, 24}, 0, 100, 0, "", false, false, 1500}});
  auto parsed = parseSpeechMarkup(R"(a<SILENCE MSEC="5"/><RATE ABSSPEED="1"/><SILENCE MSEC="7"/>)", true, {});
  ASSERT_EQ(parsed.segments.size(), 2u);
  EXPECT_EQ(parsed.segments[0].breaks, (std::vector<Break>{{1, 5}}));
  EXPECT_EQ(parsed.segments[1].text, "");
  EXPECT_EQ(parsed.segments[1].breaks, (std::vector<Break>{{0, 7}}));
  expectSegments("<SPELL> ab </SPELL>c", {{" ab ", {7, 8, 9, 10}, 0, 100, 0, "", true}, {"c", {19}}});
  // An emphasis tag without its closing tag lasts to the end of the call.
  expectSegments("x <EMPH>loud", {{"x "}, {"loud", {}, 0, 100, 0, "", false, true}});
}

TEST(SpeechMarkup, UnknownAndBrokenTagsAreHandledAsTheyStand) {
  // An unknown tag disappears without splitting the text; a "<" that starts no tag is spoken.
  expectSegments("a<BOOKMARK MARK=\"x\"/>b", {{"ab", {0, 21}}});
  expectSegments("1 < 2 <and", {{"1 < 2 <and", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}});
  expectSegments(R"(a<RATE ABSSPEED="x"/>b)", {{"ab"}});
}

TEST(SpeechMarkup, DeclarationsCommentsAndUnreadableTagsAreNeverSpoken) {
  expectSegments(R"(<?xml version="1.0"?>Hi)", {{"Hi", {21, 22}}});
  expectSegments("a<!-- not said -->b<!DOCTYPE speak>c", {{"abc", {0, 18, 35}}});
  expectSegments("a<?instruction without its end>b", {{"ab", {0, 31}}});
  expectSegments("a<!-- never closed", {{"a", {0}}});
  // Unquoted and valueless attributes are read; a tag that cannot be read is skipped whole.
  expectSegments("<voice required=Gender=Female>x</voice><emph loud>y</emph>",
                 {{"x", {30}, 0, 100, 0, "Gender=Female"}, {"y", {50}, 0, 100, 0, "", false, true}});
  expectSegments(R"(a<rate absspeed="1>b</ rate>c)", {{"abc", {0, 19, 28}}});
  expectSegments("1<2 and 3> 2", {{"1<2 and 3> 2"}});
  // A "<" whose tag never ends before the next "<" starts no tag, and takes nothing of the tag after
  // it: the quoted-text voice wraps a quote of a lower-case tag so.
  expectSegments(R"(a <silence msec=<PITCH ABSMIDDLE="5">"3"</PITCH>/>b)",
                 {{"a <silence msec="}, {R"("3")", {}, 0, 100, 5}, {"/>b"}});
  expectSegments("a<silence msec=>b", {{"ab"}});
}

TEST(SpeechMarkup, MarkupNeverClosedIsSpokenAsItStandsAndWhatFollowsFindsItsOwnEnd) {
  expectSegments("&&&;&amp;", {{"&&&;&"}});
  expectSegments("<ab<ab<ab>c", {{"<ab<abc"}});
  expectSegments("<?a <?b ?> <?c", {{" <?c", {10, 11, 12, 13}}});
  expectSegments(R"(<a x='1'> <b y='2'>z <c q="never)", {{R"( z <c q="never)"}});
}

TEST(SpeechMarkup, BlockTagsBetweenWordsEndSentencesAndBreakTagsPartWords) {
  // The sentence's end is a paragraph separator and a blank where the tag stood; none at the end.
  expectSegments("<p>a.</p><p>b</p>", {{"a.\u2029 b", {3, 4, 5, 5, 12}}});
  expectSegments("<s>a</s><S>b</S>", {{"a\u2029 b", {3, 4, 4, 11}}});
  expectSegments("a<br>b<BR/>c <br>d", {{"a b c d", {0, 1, 5, 6, 11, 12, 17}}});
  expectSegments("<b>a</b><i>b</i> <span>c</span>", {{"ab c", {3, 11, 16, 23}}});
  EXPECT_EQ(sentenceStarts("a.\u2029 b c\u2029 d"), (std::vector<int>{0, 4, 9}));
}

TEST(SpeechMarkup, ACharacterFromAReferenceEndsWhereTheReferenceEnds) {
  const ParsedText parsed = parseSpeechMarkup("caf&#233; &amp;", true, {});
  ASSERT_EQ(parsed.segments.size(), 1u);
  EXPECT_EQ(parsed.segments[0].sourcePositions, (std::vector<int>{0, 1, 2, 3, 9, 10}));
  EXPECT_EQ(parsed.segments[0].sourceEnds, (std::vector<int>{1, 2, 3, 9, 10, 15}));
}

TEST(SpeechMarkup, PlainTextKeepsTagsAndTheStateCarriesAcrossCalls) {
  auto plain = parseSpeechMarkup(R"(<RATE ABSSPEED="5"/>x)", false, {});
  ASSERT_EQ(plain.segments.size(), 1u);
  EXPECT_EQ(plain.segments[0].text, R"(<RATE ABSSPEED="5"/>x)");
  EXPECT_EQ(plain.segments[0].state.rate, 0);

  auto first =
      parseSpeechMarkup(R"(<PITCH ABSMIDDLE="2"/><VOLUME LEVEL="100"/><RATE ABSSPEED="0"/>)", true, {});
  EXPECT_TRUE(first.segments.empty());
  EXPECT_EQ(first.endState.pitch, 2);
  expectSegments("next", {{"next", {}, 0, 100, 2}}, first.endState);
}

}  // namespace
}  // namespace sapi

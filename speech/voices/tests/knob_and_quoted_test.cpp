/*
 * Tests the pure arithmetic under the sliders and the quoted-text voice. It converts knob
 * positions to slider values and back, and scales slider values into an older engine's limits,
 * with 32-bit overflow reported as nullopt. It also centres limits on an engine's own value and
 * wraps quoted passages in voice, rate and pitch tags.
 */
#include <gtest/gtest.h>

#include "voices/knob_scale.h"
#include "voices/quoted_text.h"

namespace voices {
namespace {

// Any track top works; the functions take it as an argument, so only the knob's offset below it
// matters.
constexpr double kTrackTop = 360;

TEST(KnobScaleTest, KnobPositionsGiveValuesWithHalvesToEven) {
  struct Row {
    double offset;  // knob top below the track top
    int volume, tenStep;
  };
  // clang-format off
  const Row rows[] = {
      {0,       100,  10},
      {407.5,    50,   0},
      {815,       0, -10},
      {448.25,   45,  -1},  // 20 x 0.55 - 10 = 1
      {101.875,  88,   8},  // f = 1/8: 12.5 rounds to 12; -7.5 rounds to -8
      {305.625,  62,   2},  // f = 3/8: 37.5 rounds to 38; -2.5 rounds to -2
  };
  // clang-format on
  for (const Row& row : rows) {
    // The track is 815 long: offset 0 is volume 100 and ten-step 10, 407.5 is the middle, and 815
    // is volume 0 and ten-step -10.
    EXPECT_EQ(volumeFromKnob(kTrackTop + row.offset, kTrackTop), row.volume) << row.offset;
    EXPECT_EQ(tenStepFromKnob(kTrackTop + row.offset, kTrackTop), row.tenStep) << row.offset;
  }
  EXPECT_DOUBLE_EQ(knobTopForVolume(45, kTrackTop), kTrackTop + 448.25);
  EXPECT_DOUBLE_EQ(knobTopForTenStep(0, kTrackTop), kTrackTop + 407.5);
  EXPECT_DOUBLE_EQ(knobTopForTenStep(-10, kTrackTop), kTrackTop + 815);
  // Knob tops above the track or below its 815-long span are pulled back to the nearest end.
  EXPECT_DOUBLE_EQ(clampKnobTop(kTrackTop - 50, kTrackTop), kTrackTop);
  EXPECT_DOUBLE_EQ(clampKnobTop(kTrackTop + 900, kTrackTop), kTrackTop + 815);
}

TEST(KnobScaleTest, Sapi4RangeArithmetic) {
  struct Row {
    int value;
    int32_t expected;
  };
  // The value maps linearly from -10..10 onto min..max: 0 gives the middle, 150, and each step is
  // (200 - 100) / 20 = 5, so 3 gives 165.
  for (Row row : {Row{-10, 100}, Row{0, 150}, Row{3, 165}, Row{10, 200}})
    EXPECT_EQ(sapi4TenStepFor(row.value, 100, 200), row.expected) << row.value;
  // 65535 x 50 / 100 = 32767.5, which comes out as 32768.
  EXPECT_EQ(sapi4VolumeFor(50, 0, 65535), 32768);
  EXPECT_EQ(sapi4VolumeFor(0, 0, 65535), 0);
  EXPECT_EQ(sapi4VolumeFor(100, 0, 65535), 65535);
  // 32-bit overflow of the width or the product is an error, not a wrapped value.
  EXPECT_EQ(sapi4VolumeFor(100, INT32_MIN, INT32_MAX), std::nullopt);
  // 100 x 30000000 = 3000000000, which is past INT32_MAX although the width itself fits.
  EXPECT_EQ(sapi4VolumeFor(100, 0, 30000000), std::nullopt);

  // The range is centred on the engine's value, using the smaller of its distances to the two
  // limits. 150 is 50 from 100 and 100 from 250, giving 100..200; 100 is 50 from 50 and 20 from
  // 120, giving 80..120.
  EngineRange speed = symmetricRange(150, 100, 250);
  EXPECT_EQ(speed.min, 100);
  EXPECT_EQ(speed.max, 200);
  EngineRange pitch = symmetricRange(100, 50, 120);
  EXPECT_EQ(pitch.min, 80);
  EXPECT_EQ(pitch.max, 120);
}

const QuotedVoice kAnna{"Anna", 2, -3};
const QString kOpen = R"(<VOICE REQUIRED="Name=Anna"><RATE ABSSPEED="2"><PITCH ABSMIDDLE="-3">)";
const QString kClose = "</PITCH></RATE></VOICE>";

// Quotes inside a tag are never taken as dialogue, and a VOLUME LEVEL or RATE ABSSPEED tag stops
// wrapping for the rest of the text. A passage with no closing quote, such as a trailing quote
// mark or «open only, stays as it is.
TEST(QuotedTextTest, PassagesBetweenTagsAreWrappedUntilATagAttributeQuoteOfTheMenu) {
  EXPECT_EQ(quotedOpeningTags(kAnna), kOpen);
  EXPECT_EQ(quotedClosingTags(), kClose);
  struct Row {
    QString text, expected;
    bool wrapped;
  };
  const Row rows[] = {
      {"No quotes here.", "No quotes here.", false},
      {R"(He said "hi" and "bye" then ")",
       "He said " + kOpen + "\"hi\"" + kClose + " and " + kOpen + "\"bye\"" + kClose + " then \"", true},
      {R"(<VOLUME LEVEL="50">He said "hi")", R"(<VOLUME LEVEL="50">He said "hi")", false},
      {R"("a" <RATE ABSSPEED="3"/> "b")", kOpen + "\"a\"" + kClose + R"( <RATE ABSSPEED="3"/> "b")", true},
      {u"»x «un» y"_qs, u"»x "_qs + kOpen + u"«un»"_qs + kClose + " y", true},
      {u"«a \"b\" c»"_qs, kOpen + u"«a "_qs + kOpen + "\"b\"" + kClose + u" c»"_qs + kClose, true},
      {u"«open only"_qs, u"«open only"_qs, false},
      // The quotes of any other tag are its own: only the passages between tags are wrapped.
      {R"(<BOOKMARK MARK="one"/>She ran. "Tie the boats!" she shouted.)",
       R"(<BOOKMARK MARK="one"/>She ran. )" + kOpen + R"("Tie the boats!")" + kClose + " she shouted.", true},
      {R"(<VOICE REQUIRED="Gender=Female"/>"Hi" <RATE SPEED="1"/>"Bye")",
       R"(<VOICE REQUIRED="Gender=Female"/>)" + kOpen + R"("Hi")" + kClose + R"( <RATE SPEED="1"/>)" + kOpen +
           R"("Bye")" + kClose,
       true},
      {R"(<PITCH MIDDLE='0'/>"Hi" <EMPH>"there"</EMPH>)",
       R"(<PITCH MIDDLE='0'/>)" + kOpen + R"("Hi")" + kClose + " <EMPH>" + kOpen + R"("there")" + kClose +
           "</EMPH>",
       true},
      {R"("Go <BOOKMARK MARK="m"/> now," she said.)",
       kOpen + R"("Go <BOOKMARK MARK="m"/> now,")" + kClose + " she said.", true},
      {R"(<BOOKMARK MARK="one"/> no passage)", R"(<BOOKMARK MARK="one"/> no passage)", false},
      {u"<BOOKMARK MARK=\"«x»\"/>«Oui»"_qs, u"<BOOKMARK MARK=\"«x»\"/>"_qs + kOpen + u"«Oui»"_qs + kClose,
       true},
      // A "<" that starts no tag is text, and its passage is wrapped.
      {R"(a < b "c")", "a < b " + kOpen + R"("c")" + kClose, true},
  };
  for (const Row& row : rows) {
    QString text = row.text;
    // wrapQuotedText rewrites the text in place and returns whether it wrapped any passage.
    EXPECT_EQ(wrapQuotedText(text, kAnna), row.wrapped) << row.text.toStdString();
    EXPECT_EQ(text, row.expected) << row.text.toStdString();
  }
}

// The sample tags are self-closing, so whatever is appended after them, here "3", is spoken with
// that rate, pitch and voice.
TEST(QuotedTextTest, SampleTagsOfTheDialog) {
  EXPECT_EQ(quotedSampleTags({"Anna", 3, -2}) + "3",
            R"(<RATE ABSSPEED="3"/><PITCH ABSMIDDLE="-2"/><VOICE REQUIRED="Name=Anna"/>3)");
}

}  // namespace
}  // namespace voices

/*
 * Checks that parseScript turns each kind of script line into the matching ScriptStep. It also
 * checks that, on bad input, errorLine reports the 1-based number of the first line that fails.
 */
#include <gtest/gtest.h>

#include "../container/script.h"

using container::parseScript;
using container::ScriptStep;
using container::ScriptValue;

TEST(ComLayerContainerScript, ReadsEachKindOfLine) {
  // Mixes a comment, CRLF, a blank line, escaped quotes and newline, a by-reference argument and
  // paths holding spaces; all must parse without error.
  const auto script = parseScript(
      "# a comment\n"
      "put Text \"say \\\"hi\\\"\\n\"\n"
      "get Output\r\n"
      "\n"
      "call SpeakPlus &0 -3 true otWaveFile\n"
      "wait OnInputStreamEnd 5000\n"
      "wait OnClick\n"
      "pump 250\n"
      "save /tmp/a bag.txt\n"
      "cd /tmp/a folder \n");
  ASSERT_EQ(script.errorLine, 0) << script.error;
  ASSERT_EQ(script.steps.size(), 8u);
  EXPECT_EQ(script.steps[0].kind, ScriptStep::Kind::Put);
  EXPECT_EQ(script.steps[0].arguments[0].text, "say \"hi\"\n");
  EXPECT_EQ(script.steps[1].name, "Output");
  const auto& call = script.steps[2];
  EXPECT_EQ(call.line, 5);
  ASSERT_EQ(call.arguments.size(), 4u);
  EXPECT_TRUE(call.arguments[0].byReference);
  EXPECT_EQ(call.arguments[1].integer, -3);
  EXPECT_EQ(call.arguments[2].kind, ScriptValue::Kind::Boolean);
  EXPECT_EQ(call.arguments[3].kind, ScriptValue::Kind::Name);
  EXPECT_EQ(script.steps[3].milliseconds, 5000);
  EXPECT_EQ(script.steps[4].milliseconds, container::kDefaultWaitMs);
  EXPECT_EQ(script.steps[5].milliseconds, 250);
  EXPECT_EQ(script.steps[6].name, "/tmp/a bag.txt");
  EXPECT_EQ(script.steps[7].kind, ScriptStep::Kind::Folder);
  // The trailing blank after the folder path is trimmed, while inner spaces stay.
  EXPECT_EQ(script.steps[7].name, "/tmp/a folder");

  // The exact 32-bit signed limits are accepted; the minimum minus one fails among the cases
  // below.
  const auto limits = parseScript("call Skip 2147483647 -2147483648\n");
  ASSERT_EQ(limits.errorLine, 0) << limits.error;
  EXPECT_EQ(limits.steps[0].arguments[0].integer, 2147483647);
  EXPECT_EQ(limits.steps[0].arguments[1].integer, -2147483648LL);
}

TEST(ComLayerContainerScript, NamesTheFirstLineThatCannotBeParsed) {
  struct Case {
    const char* text;
    int line;
  };
  // clang-format off
  const Case cases[] = {
      {"get A\nfrobnicate B\n",        2},
      {"put Text \"unclosed\n",         1},
      {"put Rate 1 2\n",                1},
      {"put Rate\n",                    1},
      {"get\n",                         1},
      {"pump 1\ncd \n",                 2},
      {"\n\npump soon\n",               3},
      {"wait OnClick later\n",          1},
      {"call Skip 3x\n",                1},
      {"call Skip &\n",                 1},
      {"put Volume 4294967346\n",       1},
      {"call Skip 1 -2147483649\n",     1},
      {"call Skip 99999999999999999999\n", 1},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(parseScript(c.text).errorLine, c.line) << c.text;
}

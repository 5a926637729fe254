/*
 * Tests that ToEditor turns LF, lone CR and CR LF into CR LF, that Detect names a file's line-end
 * style, and that FromEditor writes the editor's CR LF back in a given style. The rows expect the
 * first line end to set the style, and Lf when the text has none.
 */
#include "documents/line_ends.h"

#include <gtest/gtest.h>

namespace {

using LineEnds::Style;

TEST(LineEndsTest, EveryKindOfLineEndEntersTheEditorAsCrLfAndGoesBackAsRead) {
  // clang-format off
  const struct {
    const char* file;
    const char* editor;
    Style style;
  } cases[] = {
      {"no line end",     "no line end",          Style::Lf},
      {"a\nb\n",          "a\r\nb\r\n",           Style::Lf},
      {"a\rb\r",          "a\r\nb\r\n",           Style::Cr},
      {"a\r\nb\r\n",      "a\r\nb\r\n",           Style::CrLf},
      {"\n\n",            "\r\n\r\n",             Style::Lf},
      {"a\r\r\nb",        "a\r\n\r\nb",           Style::Cr},    // a lone CR, then CR LF
      {"a\n\rb",          "a\r\n\r\nb",           Style::Lf},    // LF CR is two line ends
      {"end\r",           "end\r\n",              Style::Cr},
  };
  // clang-format on
  for (const auto& row : cases) {
    // Names the failing row by its file text.
    SCOPED_TRACE(row.file);
    const QString file = QString::fromUtf8(row.file);
    EXPECT_EQ(LineEnds::ToEditor(file), QString::fromUtf8(row.editor));
    EXPECT_EQ(LineEnds::Detect(file), row.style);
  }
  // Round trip: text written back in each style is detected as that style and reads in unchanged.
  for (Style style : {Style::Lf, Style::Cr, Style::CrLf}) {
    const QString file = LineEnds::FromEditor(QStringLiteral("one\r\ntwo\r\n"), style);
    EXPECT_EQ(LineEnds::Detect(file), style);
    EXPECT_EQ(LineEnds::ToEditor(file), QStringLiteral("one\r\ntwo\r\n"));
  }
}

}  // namespace

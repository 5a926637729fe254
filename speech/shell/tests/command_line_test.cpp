/*
 * Checks parseCommandLine against a table of argument lists. Each row gives the expected kind of
 * request, hidden flag, document path, output base and WAV choice. Each row's arguments run
 * through the same parse and the same five checks.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace {

using Kind = CommandLineRequest::Kind;

// Switches match in any case. /hidden may appear anywhere and more than once, but a path that only
// begins with /hidden is a document. Without an output name, the base is the document path less
// its extension: "/d/a.txt" gives "/d/a", but "/d.x/a" stays whole because its dot is in the
// folder.
TEST(CommandLineTest, ArgumentsTable) {
  struct Case {
    QStringList args;
    Kind kind;
    bool hidden;
    QString document;
    QString output;
    bool wav;
  } cases[] = {
      {{}, Kind::Empty, false, "", "", false},
      {{"  "}, Kind::Open, false, "", "", false},  // blanks are an argument, not an empty line
      {{"/tmp/a b.txt"}, Kind::Open, false, "/tmp/a b.txt", "", false},
      {{" /tmp/a.txt "}, Kind::Open, false, "/tmp/a.txt", "", false},
      {{"/Play", "/docs/my file.txt"}, Kind::Play, false, "/docs/my file.txt", "", false},
      {{"/play", "/docs/my", "file.txt"}, Kind::None, false, "", "", false},
      {{"/mp3", "/d/a.txt"}, Kind::Render, false, "/d/a.txt", "/d/a", false},
      {{"/WAV", "/d/a.txt", "out.wav"}, Kind::Render, false, "/d/a.txt", "out.wav", true},
      {{"/wav", "/d/a.txt", "out.mp3"}, Kind::Render, false, "/d/a.txt", "out.mp3", true},
      {{"/Mp3", "/d.x/a"}, Kind::Render, false, "/d.x/a", "/d.x/a", false},
      {{"/wav", "/d/a.txt", "o.wav", "more"}, Kind::None, false, "", "", false},
      {{"/d/a.txt", "/d/b.txt"}, Kind::None, false, "", "", false},
      {{"/open", "/d/a.txt"}, Kind::None, false, "", "", false},
      {{"/HIDDEN"}, Kind::None, true, "", "", false},
      {{"/hidden", "/wav", "/d/a.txt", "/Hidden"}, Kind::Render, true, "/d/a.txt", "/d/a", true},
      {{"/wav", "/hidden/a.txt"}, Kind::Render, false, "/hidden/a.txt", "/hidden/a", true},
      {{"/play", "/hidden"}, Kind::Open, true, "/play", "", false},
  };
  for (const auto& c : cases) {
    // Joining with '|' keeps blank and spaced arguments visible in a failure, e.g.
    // /play|/docs/my|file.txt.
    SCOPED_TRACE(c.args.join('|').toStdString());
    const CommandLineRequest r = parseCommandLine(c.args);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.hidden, c.hidden);
    EXPECT_EQ(r.documentPath, c.document);
    EXPECT_EQ(r.outputBase, c.output);
    EXPECT_EQ(r.renderAsWav, c.wav);
  }
}

}  // namespace

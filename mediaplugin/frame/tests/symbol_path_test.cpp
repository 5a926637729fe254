/*
 * Checks two pieces of the plugin against the host fixture: the symbol table that InitPlugin
 * interns, and PathRef. SymbolTableTest asks the host for each symbol's text and compares it with
 * kSymbolNames. PathRefTest initialises the plugin in SetUp and then checks several things about
 * paths: their text round-trip, existence, resolution, and that copies share one path object.
 */
#include <cstring>
#include <fstream>

#include <scratch_files.h>

#include "frame/allocation.h"
#include "frame/path_ref.h"
#include "frame/symbol_table.h"
#include "frame/tests/cinebox_host_fixture.h"

namespace {

using namespace cinebox;
using cineboxtest::CineboxHost;

struct SymbolTableTest : CineboxHost {};

TEST_F(SymbolTableTest, InitPluginInternsThe133NamesInOrder) {
  InitPlugin(host.callback());
  const modlet::Symbol* symbols = Plugin().symbols();
  ASSERT_NE(nullptr, symbols);
  // A set as large as kSymbolCount proves that no two names were interned as the same symbol.
  std::set<modlet::Symbol> distinct(symbols, symbols + kSymbolCount);
  EXPECT_EQ(kSymbolCount, distinct.size());
  char name[modlet::kSymbolTextCapacity];
  for (std::size_t i = 0; i < kSymbolCount; ++i) {
    ASSERT_EQ(modlet::kOk, host.values()->ops->textOfSymbol(host.values(), symbols[i], name, sizeof name));
    EXPECT_STRCASEEQ(kSymbolNames[i], name) << i << ": host symbols ignore letter case";
  }
  // These spot checks pin three enum indices to their exact spelling, so reordering kSymbolNames
  // or the enum breaks the test.
  EXPECT_STREQ("filename", kSymbolNames[kSymFilename]);
  EXPECT_STREQ("VRpan", kSymbolNames[kSymVRpan]);
  EXPECT_STREQ("tempoScaleFactor", kSymbolNames[kSymTempoScaleFactor]);
}

struct PathRefTest : CineboxHost {
  void SetUp() override {
    CineboxHost::SetUp();
    // InitPlugin must run after the base SetUp, because it needs the host's callback, and every
    // test here uses Plugin().
    InitPlugin(host.callback());
  }
};

TEST_F(PathRefTest, TextExistenceAndResolution) {
  const std::filesystem::path file = testmain::scratch("movie.mov");
  // The file holds five bytes, and the first row expects resolve to leave 5 in value.
  std::ofstream(file) << "12345";
  struct Row {
    std::string text;
    bool exists;
    modlet::Result resolved;
  };
  // clang-format off
  const Row rows[] = {
    {file.string(),                       true,  modlet::kOk},
    {file.string() + ".missing",          false, modlet::kBadArgument},
    {"http://example.invalid/a.mov",      true,  modlet::kBadArgument},  // remote: not asked of the disk
    {"RTSP://example.invalid/live",       true,  modlet::kBadArgument},
  };
  // clang-format on
  for (const Row& row : rows) {
    const PathRef path = PathRef::fromText(Plugin().callback(), row.text.c_str());
    char* text = path.text(Plugin().allocator());
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(row.text, text);
    release(Plugin().allocator(), text);
    EXPECT_EQ(row.exists, path.exists()) << row.text;
    // The value is seeded with 99 so that a failing resolve is seen to overwrite it with 0.
    std::uintptr_t value = 99;
    EXPECT_EQ(row.resolved, path.resolve(&value)) << row.text;
    EXPECT_EQ(row.resolved == modlet::kOk ? 5u : 0u, value) << row.text;
  }
  // A bare "x" is expected to report kind -1.
  EXPECT_EQ(-1, PathRef::fromText(Plugin().callback(), "x").kind());
}

TEST_F(PathRefTest, CopiesShareOnePathObject) {
  // The count is taken before the scope, so a leaked or double-released path object makes the
  // final comparison fail.
  const int before = host.outstandingReferences();
  {
    PathRef a = PathRef::fromText(Plugin().callback(), "/tmp/a");
    // Wrapping null gives a path distinct from a's, so the assignment below is seen to change b.
    PathRef b = PathRef::wrap(Plugin().callback(), nullptr);
    EXPECT_NE(a.path(), b.path());
    b = a;
    EXPECT_EQ(a.path(), b.path());
    // Wrapping an existing path shares that same object rather than making a new one.
    PathRef c = PathRef::wrap(Plugin().callback(), a.path());
    EXPECT_EQ(a.path(), c.path());
    // After self-assignment b must still hold the path; the text read below proves it.
    b = b;
    char* text = b.text(Plugin().allocator());
    EXPECT_STREQ("/tmp/a", text);
    release(Plugin().allocator(), text);
  }
  EXPECT_EQ(before, host.outstandingReferences()) << "every path object was released";
}

}  // namespace

// Property bag files come from outside: whatever a file holds, loading answers at once, within
// its limits, and with a reason when it refuses.
#include <gtest/gtest.h>
#include <scratch_files.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "com/property_bag.h"
#include "com/variant.h"

using namespace com;
namespace fs = std::filesystem;

namespace {

// A bag that releases itself.
struct Bag {
  PropertyBag* bag = PropertyBag::create();
  ~Bag() { bag->Release(); }
  // Lets a Bag stand in for the bag pointer, so each loop iteration gets a fresh, empty bag
  // without explicit Release calls.
  PropertyBag* operator->() const { return bag; }
};

// Writes the bytes verbatim, in binary and truncating, so a reused name such as "case.txt" holds
// only the current case and CR LF line ends reach the loader untranslated; the returned path goes
// straight to loadFromFile.
std::string scratchFile(const std::string& name, const std::string& bytes) {
  const fs::path path = testmain::scratch("bags") / name;
  fs::create_directories(path.parent_path());
  // The temporary stream is flushed and closed at the end of this statement, before the path is
  // handed back for loading.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path.string();
}

}  // namespace

TEST(ComLayerPropertyBag, RefusesWhatIsNotARegularFileAtOnce) {
  const fs::path fifo = testmain::scratch("bags/pipe");
  fs::create_directories(fifo.parent_path());
  // Clears a pipe left by an earlier run, since mkfifo fails when the path already exists.
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // nobody writes to it: an open that waits never returns
  struct Case {
    std::string path;
    const char* problem;
  };
  // A pipe, a character device and a directory all share one reason; only the absent path gets
  // "does not exist".
  const Case cases[] = {
      {fifo.string(), "is not a regular file"},
      {"/dev/zero", "is not a regular file"},
      {fifo.parent_path().string(), "is not a regular file"},
      {fifo.string() + ".missing", "does not exist"},
  };
  for (const Case& c : cases) {
    Bag bag;
    std::string problem;
    EXPECT_FALSE(bag->loadFromFile(c.path, &problem)) << c.path;
    EXPECT_EQ(problem, c.problem) << c.path;
    // A refused load leaves the bag with no names at all.
    EXPECT_TRUE(bag->names().empty());
  }
  Bag bag;
  std::string problem;
  EXPECT_FALSE(bag->saveToFile(fifo.string(), &problem)) << "a save never writes into a pipe";
  EXPECT_EQ(problem, "is not a regular file");
}

TEST(ComLayerPropertyBag, AnswersLinesItCannotReadAndSizesPastItsLimits) {
  // In the table, "T=8:" is 4 bytes, so kLongestLine - 4 x's make a line of exactly kLongestLine
  // bytes before its newline, which still loads, and one more x is refused.
  struct Case {
    const char* what;
    std::string bytes;
    const char* problem;  // empty: loads
  };
  // clang-format off
  const Case cases[] = {
      {"CR LF line ends",       "Rate=3:5\r\nText=8:hi\r\n",                        ""},
      {"type past int",         "Rate=99999999999:5\n",                              "line 1 cannot be read"},
      {"type past VARTYPE",     "Rate=65539:5\n",                                    "line 1 cannot be read"},
      {"negative type",         "Rate=-3:5\n",                                       "line 1 cannot be read"},
      {"type with letters",     "Text=8:a\nRate=3x:5\n",                             "line 2 cannot be read"},
      {"type not kept",         "Rate=12:5\n",                                       "line 1 cannot be read"},
      {"no name",               "=3:5\n",                                            "line 1 cannot be read"},
      {"NUL in the name",       std::string("Ra\0te=3:5\n", 10),                    "line 1 cannot be read"},
      {"no type",               "Rate3:5\n",                                         "line 1 cannot be read"},
      {"text not a number",     "Rate=3:five\n",                                     "line 1 cannot be read"},
      {"line at the limit",     "T=8:" + std::string(PropertyBag::kLongestLine - 4, 'x') + "\n", ""},
      {"line past the limit",   "T=8:" + std::string(PropertyBag::kLongestLine - 3, 'x') + "\n",
                                "has a line longer than 1048576 bytes"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bag bag;
    std::string problem;
    // A load must succeed exactly when the case's problem text is empty, and a successful load
    // must leave problem empty too.
    EXPECT_EQ(bag->loadFromFile(scratchFile("case.txt", c.bytes), &problem), std::string(c.problem).empty());
    EXPECT_EQ(problem, c.problem);
  }

  // A file past the limit is refused before anything of it is read (a sparse file costs no disk).
  const std::string large = scratchFile("large.txt", "Rate=3:5\n");
  // Stretches the one-line file to kLargestFile + 1 bytes; since its first line alone would load,
  // the "is too large" refusal can only come from the size check.
  fs::resize_file(large, PropertyBag::kLargestFile + 1);
  Bag bag;
  std::string problem;
  EXPECT_FALSE(bag->loadFromFile(large, &problem));
  EXPECT_EQ(problem, "is too large");
}

TEST(ComLayerPropertyBag, LoadsManyNamesAndKeepsTheLastOfEachName) {
  // Writes 200000 distinct names, then repeats Name7 with -7; names() keeps one entry per name in
  // order of first appearance, while the value read is the later one.
  constexpr int kNames = 200000;
  std::string text;
  for (int i = 0; i < kNames; ++i) text += "Name" + std::to_string(i) + "=3:" + std::to_string(i) + "\n";
  text += "Name7=3:-7\n";
  Bag bag;
  ASSERT_TRUE(bag->loadFromFile(scratchFile("many.txt", text)));
  const auto names = bag->names();
  ASSERT_EQ(names.size(), size_t(kNames));
  EXPECT_EQ(names.front(), "Name0");
  EXPECT_EQ(names.back(), "Name" + std::to_string(kNames - 1));
  Variant value;
  ASSERT_EQ(bag->Read(u"Name7", value.get(), nullptr), S_OK);
  EXPECT_EQ(value.get()->lVal, -7);
  Variant last;
  ASSERT_EQ(bag->Read(u"Name199999", last.get(), nullptr), S_OK);
  EXPECT_EQ(last.get()->lVal, 199999);
}

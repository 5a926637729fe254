// Fragmented movies (each 'moof' adds samples to the tracks the movie resource declares) open whole,
// with their duration; one whose fragments cannot be read is refused, never opened valid and empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "movie_test_support.h"
#include "scratch_files.h"

namespace qt {
namespace {

using Bytes = std::vector<uint8_t>;

uint32_t wordAt(const Bytes& bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
         bytes[at + 3];
}
void putWord(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// Where the `index`-th (0-based) top-level atom of `type` starts.
size_t topLevelAtom(const Bytes& bytes, const char* type, int index) {
  for (size_t at = 0; at + 8 <= bytes.size(); at += wordAt(bytes, at))
    if (std::equal(type, type + 4, bytes.begin() + long(at + 4)) && index-- == 0) return at;
  ADD_FAILURE() << "no atom " << type;
  return 0;
}

// Where the first atom of `type` inside the first fragment starts.
size_t insideFirstFragment(const Bytes& bytes, const char* type) {
  const size_t moof = topLevelAtom(bytes, "moof", 0);
  const auto found = std::search(bytes.begin() + long(moof), bytes.begin() + long(moof + wordAt(bytes, moof)),
                                 type, type + 4);
  return size_t(found - bytes.begin()) - 4;
}

TEST(QtFragmentedMovie, OpensWholeOrIsRefused) {
  const Bytes whole = testmain::fileBytes(testing::mediaPath("fragmented.mp4"));
  ASSERT_FALSE(whole.empty());
  struct Row {
    const char* what;
    std::function<void(Bytes&)> change;
    MovieError error;
    TimeValue shortest, longest;  // the duration when it opens
  };
  const Row rows[] = {
      {"whole", [](Bytes&) {}, kNoErr, 3066, 3066},
      // A recording stopped inside its third fragment: the two before it play.
      {"cut in the third fragment", [](Bytes& b) { b.resize(topLevelAtom(b, "moof", 2) + 40); }, kNoErr, 1000,
       2500},
      {"cut after the movie resource",
       [](Bytes& b) { b.resize(topLevelAtom(b, "moov", 0) + wordAt(b, topLevelAtom(b, "moov", 0))); },
       kInvalidMovie, 0, 0},
      {"a run of more samples than it holds",
       [](Bytes& b) { putWord(b, insideFirstFragment(b, "trun") + 12, 0x10000000); }, kInvalidMovie, 0, 0},
      {"a fragment of a track the movie lacks",
       [](Bytes& b) { putWord(b, insideFirstFragment(b, "tfhd") + 12, 99); }, kInvalidMovie, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Bytes bytes = whole;
    row.change(bytes);
    const auto path = testmain::scratch("fragmented.mp4");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    auto movie = Movie::openFile(path.string());
    EXPECT_EQ(moviesError(), row.error);
    ASSERT_EQ(bool(movie), row.error == kNoErr);
    if (!movie) continue;
    EXPECT_GE(movie->duration(), row.shortest);
    EXPECT_LE(movie->duration(), row.longest);
  }
}

}  // namespace
}  // namespace qt

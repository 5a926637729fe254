/*
 * Tests HandleList, a growable list of 32-bit entries kept in one host handle that is reached
 * through the plug-in's callback. Each test starts the plug-in, builds a list, then appends,
 * removes, reads and locks entries. It checks the count, the order of entries and the host's
 * record of live handle sizes. Reading out of range gives 0 and locks nest. Without a callback
 * every operation leaves the list empty.
 */
#include "frame/handle_list.h"

#include "frame/tests/cinebox_host_fixture.h"

namespace {

using namespace cinebox;
using cineboxtest::CineboxHost;

// InitPlugin must run after the fixture's SetUp so that Plugin().callback() is set. The last test
// shows that without a callback a list gets no handle.
struct HandleListTest : CineboxHost {
  void SetUp() override {
    CineboxHost::SetUp();
    InitPlugin(host.callback());
  }
};

// Copies every entry through get in index order, so a test can compare the whole contents with one
// vector.
std::vector<std::uint32_t> entries(HandleList& list) {
  std::vector<std::uint32_t> out;
  for (std::int32_t i = 0; i < list.count(); ++i) out.push_back(list.get(i));
  return out;
}

TEST_F(HandleListTest, AppendGrowsByFourEntriesWhenFull) {
  HandleList list(Plugin().callback());
  // Building the list already allocates its one handle, before any append.
  EXPECT_EQ(1u, host.liveHandles());
  for (std::uint32_t i = 1; i <= 10; ++i) list.append(i * 10);
  EXPECT_EQ(10, list.count());
  EXPECT_EQ((std::vector<std::uint32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), entries(list));
  // An index below 0 or at the count returns 0 and leaves lastItemRead unchanged. Only the
  // in-range get(9) below sets it, to 100.
  EXPECT_EQ(0u, list.get(-1));
  EXPECT_EQ(0u, list.lastItemRead());
  EXPECT_EQ(0u, list.get(10));
  EXPECT_EQ(100u, list.get(9));
  EXPECT_EQ(100u, list.lastItemRead());
}

TEST_F(HandleListTest, TheFourthAppendGrowsTheBlockFrom16To32Bytes) {
  HandleList list(Plugin().callback());
  EXPECT_EQ(std::vector<std::uint32_t>{16}, host.liveHandleSizes());
  // Before each append the list checks count x 4 + 4 against the block size. For these three
  // appends that gives 4, 8 and 12, all below 16, so the block does not grow.
  for (std::uint32_t i = 0; i < 3; ++i) list.append(i);
  EXPECT_EQ(std::vector<std::uint32_t>{16}, host.liveHandleSizes());
  std::uint32_t* before = list.lockItems(0);
  list.unlockItems();
  list.append(3);  // 3 x 4 + 4 is not below 16: the block grows (and moves) first
  EXPECT_EQ(std::vector<std::uint32_t>{32}, host.liveHandleSizes());
  std::uint32_t* after = list.lockItems(3);
  ASSERT_NE(nullptr, after);
  EXPECT_EQ(3u, *after);
  EXPECT_NE(before, after - 3) << "a grown block moved";
  list.unlockItems();
}

TEST_F(HandleListTest, RemovingShrinksTheBlockOnlyAboveTwoEntries) {
  HandleList list(Plugin().callback());
  for (std::uint32_t i = 0; i < 10; ++i) list.append(i);
  // The block grows at the fourth append (to 32) and at the eighth, where 7 x 4 + 4 = 32 is not
  // below 32 (to 48). Ten entries still fit in 48.
  EXPECT_EQ(std::vector<std::uint32_t>{48}, host.liveHandleSizes());
  EXPECT_EQ(modlet::kOk, list.remove(0, 6));
  EXPECT_EQ(std::vector<std::uint32_t>{32}, host.liveHandleSizes()) << "4 x (4 + 4)";
  EXPECT_EQ(modlet::kOk, list.remove(0, 4));
  EXPECT_EQ(std::vector<std::uint32_t>{32}, host.liveHandleSizes()) << "an empty list keeps its block";
}

// The rows show these rules. An n of -1 removes through the end, and an n past the end is cut to
// the count. A start equal to the count removes nothing. A start outside 0..count, or an n below
// -1, gives kBadArgument and leaves the list unchanged.
TEST_F(HandleListTest, RemoveTable) {
  struct Row {
    std::int32_t start, n;
    modlet::Result result;
    std::vector<std::uint32_t> left;
  };
  // clang-format off
  const Row rows[] = {
    {0,  1,  modlet::kOk,          {2, 3, 4, 5}},
    {1,  2,  modlet::kOk,          {1, 4, 5}},
    {2,  -1, modlet::kOk,          {1, 2}},
    {3,  99, modlet::kOk,          {1, 2, 3}},
    {5,  1,  modlet::kOk,          {1, 2, 3, 4, 5}},  // start equal to count: nothing removed
    {0,  5,  modlet::kOk,          {}},
    {6,  1,  modlet::kBadArgument, {1, 2, 3, 4, 5}},
    {-1, 1,  modlet::kBadArgument, {1, 2, 3, 4, 5}},
    {1,  -2, modlet::kBadArgument, {1, 2, 3, 4, 5}},  // n below -1 changes nothing
    {1,  0,  modlet::kOk,          {1, 2, 3, 4, 5}},
  };
  // clang-format on
  for (const Row& row : rows) {
    HandleList list(Plugin().callback());
    for (std::uint32_t i = 1; i <= 5; ++i) list.append(i);
    EXPECT_EQ(row.result, list.remove(row.start, row.n)) << row.start << "," << row.n;
    EXPECT_EQ(row.left, entries(list)) << row.start << "," << row.n;
  }
}

TEST_F(HandleListTest, IndexOfAndNestedLocks) {
  HandleList list(Plugin().callback());
  EXPECT_EQ(-1, list.indexOf(7));
  for (std::uint32_t v : {5u, 7u, 9u, 7u}) list.append(v);
  EXPECT_EQ(1, list.indexOf(7)) << "the lower of two";
  EXPECT_EQ(-1, list.indexOf(8));
  std::uint32_t* outer = list.lockItems(0);
  std::uint32_t* inner = list.lockItems(2);
  // A nested lock returns a pointer into the same block, so item 2 lies two entries after item 0.
  // Index 4 equals the count, so that lock gets nullptr.
  EXPECT_EQ(outer + 2, inner);
  EXPECT_EQ(nullptr, list.lockItems(4));
  list.unlockItems();
  list.unlockItems();
  list.unlockItems();  // one too many: nothing happens
  EXPECT_EQ(9u, list.get(2));
}

TEST_F(HandleListTest, AFailedResizeDropsTheEntryOrReportsTheShrink) {
  HandleList list(Plugin().callback());
  for (std::uint32_t i = 0; i < 3; ++i) list.append(i);
  host.failResizes(true);
  // The growth needed for the fourth entry fails, so the entry is dropped and the count stays 3.
  list.append(3);
  EXPECT_EQ(3, list.count());
  host.failResizes(false);
  for (std::uint32_t i = 3; i < 12; ++i) list.append(i);
  host.failResizes(true);
  // The eight entries are still taken out, leaving 4, but the failed shrink is reported as
  // kOutOfMemory.
  EXPECT_EQ(modlet::kOutOfMemory, list.remove(0, 8)) << "the shrink fails";
  EXPECT_EQ(4, list.count());
}

TEST_F(HandleListTest, AListWithoutHandlesTouchesNothing) {
  // With no callback, remove(0, 1) reports an allocation failure, while a start past the empty
  // count is still kBadArgument.
  ShutdownPlugin();  // no callback: no HostHandles
  HandleList list(Plugin().callback());
  list.append(1);
  EXPECT_EQ(0, list.count());
  EXPECT_EQ(0u, list.get(0));
  EXPECT_EQ(modlet::kOutOfMemory, list.remove(0, 1));
  EXPECT_EQ(modlet::kBadArgument, list.remove(1, 1));
  EXPECT_EQ(nullptr, list.lockItems(0));
  EXPECT_EQ(-1, list.indexOf(0));
  list.unlockItems();
}

}  // namespace

/*
 * Tests InitPlugin and ShutdownPlugin against test hosts and QuickTime settings. InitPlugin binds
 * the host's interfaces in numbered steps, starts QuickTime and judges its version, and builds the
 * symbol table. It also registers a pump message and adds a palette listener; a failing step stops
 * every step after it. The tests check which of these happened, and that FreeSymbolTable,
 * ShutdownPlugin and dropListeners give back every reference and block. They also check that
 * start-up runs once until shutdown, how the run mode is asked of a scripting host, and how
 * palette notices reach QuickTime's screen colour table.
 */
#include <functional>

#include <gdi/gdi.h>
#include <quicktime/quickdraw.h>

#include "frame/classes.h"
#include "frame/symbol_table.h"
#include "frame/tests/cinebox_host_fixture.h"

namespace {

using namespace cinebox;
using cineboxtest::CineboxHost;

// Uses the fixture unchanged; each test calls InitPlugin itself so it can set QuickTime or the
// host first.
struct CineboxStartup : CineboxHost {};

TEST_F(CineboxStartup, TheQuickTimeVersionDecidesTheState) {
  struct Row {
    std::uint32_t gestalt;
    bool vr;
    double version;
    std::int16_t state;
    bool ready, vrFlag;
  };
  // clang-format off
  const Row rows[] = {
    {0x02500000, true,  2.80, kQuickTimeFailed,  false, false},
    {0x04000000, true,  4.00, kQuickTimeRunning, true,  true},
    {0x04038000, true,  4.03, kQuickTimeRunning, true,  true},
    {0x03000000, false, 3.00, kQuickTimeRunning, true,  false},
  };
  // clang-format on
  for (const Row& row : rows) {
    // The settings are set before InitPlugin, which reads them when it starts QuickTime.
    ResetLibraryStateForTests();
    useQuickTimeVersion(row.gestalt, row.vr);
    InitPlugin(host.callback());
    EXPECT_DOUBLE_EQ(row.version, Plugin().quickTimeVersion()) << std::hex << row.gestalt;
    // Version 2.80 gives kQuickTimeFailed, while 3.00 and later run. The VR flag and the symbol
    // table are set only when QuickTime runs.
    EXPECT_EQ(row.state, Plugin().quickTimeState()) << std::hex << row.gestalt;
    EXPECT_EQ(row.ready, Plugin().quickTimeReady()) << std::hex << row.gestalt;
    EXPECT_EQ(row.vrFlag, Plugin().quickTimeVRPresent()) << std::hex << row.gestalt;
    EXPECT_EQ(row.ready, Plugin().symbols() != nullptr);
    // Shuts down in the host's order: symbol table, then plug-in, then listeners.
    shutDown();
    qt::terminateQTML();
    EXPECT_EQ(0, host.outstandingReferences()) << "everything obtained is given back";
    EXPECT_EQ(0u, host.liveBlocks());
  }
}

TEST_F(CineboxStartup, EachBindingStepThatCanFailStopsTheRest) {
  struct Row {
    int step;
    std::function<void(host::ModletHost&)> spoil;
    bool pumpRegistered;    // step 6 was reached
    std::size_t listeners;  // step 11 was reached
  };
  // clang-format off
  const Row rows[] = {
    {2,  [](host::ModletHost& h) { h.withhold(modlet::kIidHostValues); },    false, 0},
    {3,  [](host::ModletHost& h) { h.withhold(modlet::kIidHostAllocator); }, false, 0},
    {5,  [](host::ModletHost&) { useQuickTimeVersion(0x02000000); },          false, 0},
    {8,  [](host::ModletHost& h) { h.failAllocationsFrom(0); },               true,  0},
    {9,  [](host::ModletHost& h) { h.setLibrary(nullptr); },                  true,  0},
    {10, [](host::ModletHost& h) { h.withhold(modlet::kIidHostNotifier); },  true,  0},
    {0,  [](host::ModletHost&) {},                                            true,  1},
  };
  // clang-format on
  for (const Row& row : rows) {
    // Each row uses a separate host, so the spoiled setting never reaches the fixture's host.
    host::ModletHost other;
    other.setLibrary(library.get());
    ResetLibraryStateForTests();
    useQuickTime({});
    // Spoils one step. Row 0 spoils nothing and reaches the end.
    row.spoil(other);
    InitPlugin(other.callback());
    EXPECT_EQ(row.step == 0, Plugin().quickTimeReady()) << "step " << row.step;
    EXPECT_EQ(row.step == 0, Plugin().symbols() != nullptr) << "step " << row.step;
    // The test counts a pump message at or above 0xC000 as registered. Rows failing at step 8 and
    // later still have it, so it is registered before those steps.
    EXPECT_EQ(row.pumpRegistered, Plugin().pumpMessage() >= 0xC000) << "step " << row.step;
    EXPECT_EQ(row.listeners, other.listenerCount()) << "step " << row.step;
    FreeSymbolTable();
    ShutdownPlugin();
    other.dropListeners();
    qt::terminateQTML();
    EXPECT_EQ(0, other.outstandingReferences()) << "step " << row.step << ": what was obtained is given back";
    EXPECT_EQ(0u, other.liveBlocks()) << "step " << row.step;
  }
}

TEST_F(CineboxStartup, InitPluginRunsOnceUntilShutdown) {
  InitPlugin(host.callback());
  ASSERT_TRUE(Plugin().quickTimeReady());
  host::ModletHost other;
  // A second InitPlugin while started keeps the first host's callback and takes nothing from the
  // other host.
  InitPlugin(other.callback());
  EXPECT_EQ(host.callback(), Plugin().callback());
  EXPECT_EQ(0, other.outstandingReferences());
  shutDown();
  EXPECT_EQ(nullptr, Plugin().callback());
  // Shutdown clears the callback and sets the QuickTime state back to not tried.
  EXPECT_EQ(kQuickTimeNotTried, Plugin().quickTimeState());
  // The other host needs the library now, because this time its start-up runs in full, including
  // the step that fails without one.
  other.setLibrary(library.get());
  InitPlugin(other.callback());
  EXPECT_EQ(other.callback(), Plugin().callback()) << "after shutdown the whole start-up runs again";
  FreeSymbolTable();
  ShutdownPlugin();
  other.dropListeners();
}

TEST_F(CineboxStartup, TheRunModeIsAskedOnceOfAScriptingHost) {
  struct Row {
    const char* answer;
    host::ModletHost::Kind kind;
    std::int32_t mode;
    int evaluations;
  };
  // clang-format off
  const Row rows[] = {
    {"Author",    host::ModletHost::Kind::Scripting, kRunModeAuthor,    1},
    {"Projector", host::ModletHost::Kind::Scripting, kRunModeProjector, 1},
    {"Plugin",    host::ModletHost::Kind::Scripting, kRunModePlugin,    1},
    {"author",    host::ModletHost::Kind::Scripting, kRunModeOther,     1},  // compared exactly
    {nullptr,     host::ModletHost::Kind::Scripting, kRunModeOther,     1},  // the evaluation fails
    {"Author",    host::ModletHost::Kind::KindZero,  kRunModeOther,     0},
    {"Author",    host::ModletHost::Kind::None,      kRunModeOther,     0},
  };
  // clang-format on
  for (const Row& row : rows) {
    host::ModletHost other;
    other.setLibrary(library.get());
    other.setKind(row.kind);
    // Only a scripting host is asked "the runmode". Its answer must match Author, Projector or
    // Plugin exactly; anything else gives kRunModeOther.
    if (row.answer) other.setEvaluation("the runmode", {std::nullopt, row.answer});
    ResetLibraryStateForTests();
    InitPlugin(other.callback());
    EXPECT_EQ(row.mode, Plugin().askRunMode()) << (row.answer ? row.answer : "none");
    // Across start-up and askRunMode the host is asked at most once.
    EXPECT_EQ(row.evaluations, other.evaluations()) << (row.answer ? row.answer : "none");
    EXPECT_EQ(row.kind == host::ModletHost::Kind::Scripting  ? kHostKindScripting
              : row.kind == host::ModletHost::Kind::KindZero ? kHostKindZero
                                                             : kHostKindUnknown,
              Plugin().hostKind());
    FreeSymbolTable();
    ShutdownPlugin();
    other.dropListeners();
    EXPECT_EQ(0, other.outstandingReferences());
    // Every value the evaluation produced has been released.
    EXPECT_EQ(0u, other.liveValues());
  }
}

TEST_F(CineboxStartup, ShutdownAfterAFailedStartLeavesQuickTimeAlone) {
  useQuickTimeVersion(0x02500000);
  InitPlugin(host.callback());
  ASSERT_EQ(kQuickTimeFailed, Plugin().quickTimeState());
  // QuickTime was initialized even though its version was too old.
  ASSERT_TRUE(qt::qtmlInitialized());
  shutDown();
  // Shutdown leaves QuickTime initialized after a failed start, and the version found at start-up
  // stays known.
  EXPECT_TRUE(qt::qtmlInitialized()) << "QuickTime was not touched";
  EXPECT_EQ(0, host.outstandingReferences());
  EXPECT_DOUBLE_EQ(2.80, Plugin().quickTimeVersion()) << "the version stays known";
}

TEST_F(CineboxStartup, PaletteNoticesRefreshQuickTimesScreenColours) {
  InitPlugin(host.callback());
  ASSERT_EQ(1u, host.listenerCount());
  const qt::CTabHandle table = (*(*qt::getMainDevice())->gdPMap)->pmTable;
  const std::int32_t seed = (*table)->ctSeed;
  // A notice other than a palette change is accepted and changes nothing.
  EXPECT_EQ(modlet::kOk, host.broadcast(modlet::kIidHostValues)) << "another notice: nothing to do";
  EXPECT_EQ(modlet::kOk, NotifyPaletteChanged(&modlet::kIidHostValues));
  EXPECT_EQ(seed, (*table)->ctSeed);
  // On a 32-bit screen there is no palette to read, and the listener reports kOutOfMemory.
  EXPECT_EQ(modlet::kOutOfMemory, host.broadcast(modlet::kNoticePaletteChanged))
      << "no palette on a 32-bit screen";

  std::vector<gdi::PaletteEntry> palette(256, {0x12, 0x34, 0x56, 0});
  gdi::setScreenPaletteDevice(true, palette);
  // With a palette screen the notice copies the palette into QuickTime's table, moving each
  // component into the high byte.
  EXPECT_EQ(modlet::kOk, host.broadcast(modlet::kNoticePaletteChanged));
  gdi::setScreenPaletteDevice(false);
  EXPECT_NE(seed, (*table)->ctSeed);
  EXPECT_EQ((qt::RGBColor{0x1200, 0x3400, 0x5600}), (*table)->ctTable[0].rgb);
}

TEST_F(CineboxStartup, ThePaletteWatcherStartsQuickTime) {
  auto* start = createInterface<modlet::PaletteStart>(kClsidPaletteWatcher, modlet::kIidPaletteStart);
  ASSERT_NE(nullptr, start);
  // startQuickTime returns 1 when QuickTime runs after the call and 0 when its version is too old.
  EXPECT_EQ(1, start->ops->startQuickTime(start));
  start->ops->release(start);
  // The reset lets the second palette watcher start QuickTime again under the older version.
  ResetLibraryStateForTests();
  qt::terminateQTML();
  useQuickTimeVersion(0x02500000);
  start = createInterface<modlet::PaletteStart>(kClsidPaletteWatcher, modlet::kIidPaletteStart);
  EXPECT_EQ(0, start->ops->startQuickTime(start));
  start->ops->release(start);
}

}  // namespace

/*
 * Tests the player's VR operations against a fake VR binding that records each call as text, and
 * against the VR library loaded from disk. The VrSupport fixture opens the player in its
 * constructor and then discards the calls recorded so far with take(), so each test sees only its
 * own calls. Covered: quality levels, swing transitions, callback slots and their reinstallation
 * on reopen, hot spot rectangles, the defaults with no VR instance, and the substitute routines
 * when the library is partial or absent.
 */
#include <gtest/gtest.h>
#include <scratch_files.h>

#include <filesystem>

#include "player/tests/fake_vr.h"
#include "player/tests/player_fakes.h"

namespace cinebox {
namespace {

using testing::FakeOwner;
using testing::FakeVr;
using Calls = std::vector<std::string>;

// `player` is declared last, so the binding and owner it points at are built before it and
// destroyed after it.
class VrSupport : public ::testing::Test {
 protected:
  VrSupport() {
    EXPECT_EQ(player.OpenPlayer(), 0);
    // Drops the calls that opening made, so each test starts from an empty record.
    vr.take();
  }
  FakeVr vr;
  FakeOwner owner;
  MoviePlayer player{&owner, {nullptr, nullptr, &vr.binding}};
};

TEST_F(VrSupport, QualityLevelsMapToImagingValuesBothWays) {
  // clang-format off
  const struct { int32_t level, value; } toValue[] = {{0, 1023}, {1, 512}, {2, 0}, {3, 512}, {-1, 512}};
  // Setting maps level 0 to 1023, level 1 to 512 and level 2 to 0, and takes any other level, such
  // as 3 or -1, as 512. Reading back maps 0 to level 2, 1023 to level 0, and 512 or an in-between
  // value such as 700 to level 1.
  const struct { int32_t value, level; } toLevel[] = {{0, 2}, {512, 1}, {1023, 0}, {700, 1}};
  // clang-format on
  for (auto row : toValue) {
    player.SetVRQuality(kQTVRMotion, row.level);
    EXPECT_EQ(vr.take(), Calls{"imaging 2 2 " + std::to_string(row.value)}) << row.level;
  }
  for (auto row : toLevel) {
    vr.imagingValue = row.value;
    EXPECT_EQ(player.GetVRQuality(kQTVRStatic), row.level) << row.value;
  }
  vr.imagingValue = 0;
  // When reading the imaging value fails, the answer is level 1 whatever the value holds.
  vr.imagingError = -50;
  EXPECT_EQ(player.GetVRQuality(kQTVRStatic), 1);
  vr.take();
  player.SetVRWarpMode(1);
  player.GetVRWarpMode();
  EXPECT_EQ(vr.take(), (Calls{"imaging 100 1 1", "get imaging 0 1"}));
}

TEST_F(VrSupport, SwingTurnsATransitionOnAroundTheThreeSetters) {
  // The last argument reaches the transition property call. Pan, tilt and field of view are set
  // inside the on/off pair, with one update before the transition is turned off.
  player.SwingVR(30, -5, 70, 4);
  EXPECT_EQ(vr.take(), (Calls{"transition 1 1", "transition property 1 1 4", "pan 30", "tilt -5", "fov 70",
                              "update 0", "transition 1 0"}));
  // Passing false makes no VR call at all.
  player.GoToDefaultVRNode(false);
  EXPECT_EQ(vr.take(), Calls{});
  player.GoToDefaultVRNode(true);
  EXPECT_EQ(vr.take(), Calls{"go to 0x80000001"});
}

TEST_F(VrSupport, InstallVRCallbackSetsTheProceduresOfEachSlot) {
  // clang-format off
  const struct { int index; int32_t symbol; Calls calls; } rows[] = {
    {0, 11, {"mouse-over proc"}},
    {1, 12, {"mouse-over proc"}},
    {0, 0,  {"mouse-over proc"}},  // the exit callback still needs it
    {1, 0,  {"mouse-over proc"}},  // slot 1 held a symbol before the change
    {1, 0,  {"mouse-over none"}},
    {2, 13, {"intercept 0x200a proc"}},
    {2, 0,  {"intercept 0x200a none"}},
    {3, 14, {"intercept 0x2000 proc", "intercept 0x2001 proc", "intercept 0x2002 proc"}},
    {4, 0,  {"entering proc"}},
    {5, 15, {"leaving proc"}},
    {5, 0,  {"leaving none"}},
    {6, 16, {}},
  };
  // clang-format on
  for (const auto& row : rows) {
    // Every install returns 0, even for slot 6, which makes no VR call.
    EXPECT_EQ(player.InstallVRCallback(row.index, row.symbol), 0);
    EXPECT_EQ(vr.take(), row.calls) << row.index << " " << row.symbol;
  }
  // Slot 3 keeps the symbol it was given.
  EXPECT_EQ(player.vrCallback(3), 14);
  // Clearing slot 5 took the leaving procedure and its reference constant away; installing it
  // again sets the constant to the player's address.
  EXPECT_EQ(vr.refCon, 0);  // the leaving procedure went with its reference
  player.InstallVRCallback(5, 17);
  EXPECT_EQ(vr.refCon, reinterpret_cast<intptr_t>(&player));
}

TEST_F(VrSupport, ReopeningReinstallsTheStoredCallbacks) {
  player.InstallVRCallback(1, 21);
  player.InstallVRCallback(5, 22);
  // After closing there is no VR instance. An install then reports kResultNotReady and stores
  // nothing, so slot 2 still reads 0 after reopening.
  player.ClosePlayer();
  vr.take();
  EXPECT_EQ(player.InstallVRCallback(2, 23), kResultNotReady);  // no instance: not stored either
  ASSERT_EQ(player.OpenPlayer(), 0);
  // Reopening reinstalls the slots in order. The mouse-over procedure goes in for slots 0 and 1
  // because slot 1 holds a symbol, slots 2 and 3 get no intercepts, and leaving gets its procedure
  // back because slot 5 holds one.
  EXPECT_EQ(vr.take(),
            (Calls{"mouse-over proc", "mouse-over proc", "intercept 0x200a none", "intercept 0x2000 none",
                   "intercept 0x2001 none", "intercept 0x2002 none", "entering proc", "leaving proc"}));
  EXPECT_EQ(player.vrCallback(2), 0);
}

TEST_F(VrSupport, HotSpotRectanglesAndNodeQueries) {
  // The region's bounding box, its corners mapped into the sprite.
  vr.hotSpotRegion = qt::Region(qt::Rect{10, 20, 30, 60}) | qt::Region(qt::Rect{40, 0, 50, 10});
  // The bounding box of {10,20,30,60} and {40,0,50,10} has top min(10,40)=10, left min(20,0)=0,
  // bottom max(30,50)=50 and right max(60,10)=60. Both corners go through the same sprite mapping
  // as the player's result.
  int top = 10, left = 0, bottom = 50, right = 60;
  player.MovieToSpritePoint(top, left);
  player.MovieToSpritePoint(bottom, right);
  EXPECT_EQ(player.GetVRHotSpotRect(1),
            (qt::Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)}));
  vr.hotSpotRegion = qt::Region();
  // An empty region gives an all-zero rectangle.
  EXPECT_EQ(player.GetVRHotSpotRect(1), (qt::Rect{0, 0, 0, 0}));
  EXPECT_EQ(player.GetVRNode(), 3u);
  EXPECT_FALSE(player.IsVRObjectNode());
  // Only the node type changes here, and it alone flips the object-node answer.
  vr.nodeType = kQTVRObjectType;
  EXPECT_TRUE(player.IsVRObjectNode());
}

// With empty services the player has no VR instance. Setters do nothing, and getters answer pan 0,
// warp mode 2, quality 1, node 0, hot spot 0 and an empty rectangle. Installing a callback reports
// kResultNotReady and stores nothing.
TEST(VrSupportWithoutInstance, OperationsAnswerTheirDefaults) {
  FakeOwner owner;
  MoviePlayer player(&owner, {});
  ASSERT_EQ(player.OpenPlayer(), 0);
  player.SetVRPan(10);
  player.SwingVR(1, 2, 3, 4);
  EXPECT_EQ(player.GetVRPan(), 0.0f);
  EXPECT_EQ(player.GetVRWarpMode(), 2);
  EXPECT_EQ(player.GetVRQuality(0), 1);
  EXPECT_EQ(player.GetVRNode(), 0u);
  EXPECT_EQ(player.VRPointToHotSpot(5, 5), 0u);
  EXPECT_EQ(player.GetVRHotSpotRect(1), (qt::Rect{0, 0, 0, 0}));
  EXPECT_EQ(player.InstallVRCallback(0, 5), kResultNotReady);
  EXPECT_EQ(player.vrCallback(0), 0);
}

// The real library, a copy that lacks names, and none at all.
class VrSupportLibrary : public ::testing::Test {
 protected:
  // Copies the named library from the working folder into a scratch folder under the fixed name
  // libqtvr.so, so that load finds it there. skip_existing leaves any earlier copy in place.
  static std::filesystem::path folderWith(const char* library) {
    const auto folder = testmain::scratch(library);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::current_path() / library, folder / "libqtvr.so",
                               std::filesystem::copy_options::skip_existing);
    return folder;
  }
  static void expectSubstitutes(const VrBinding& binding) {
    EXPECT_FALSE(binding.bound());
    const VrRoutines& r = binding.routines();
    auto movie = qt::Movie::openFile(testing::mediaPath("pano.mov"));
    EXPECT_EQ(r.QTVRGetQTVRTrack(movie.get(), 1), nullptr);
    QTVRInstance instance = nullptr;
    EXPECT_EQ(r.QTVRGetQTVRInstance(&instance, nullptr, nullptr), -30555);
    EXPECT_EQ(r.QTVRGoToNodeID(nullptr, 1), -30555);
    EXPECT_EQ(r.QTVRMouseLeave(nullptr, {}, nullptr), -30555);
    EXPECT_EQ(r.QTVRGetNodeType(nullptr, 0), qt::fourCharCode("????"));
    EXPECT_EQ(r.QTVRGetCurrentNodeID(nullptr), 0u);
    EXPECT_EQ(r.QTVRGetPanAngle(nullptr), 0.0f);
    EXPECT_EQ(r.QTVRGetFieldOfView(nullptr), 0.0f);

    FakeOwner owner("pano.mov");
    MoviePlayer player(&owner, {nullptr, nullptr, &binding});
    ASSERT_EQ(player.OpenPlayer(), 0);
    EXPECT_EQ(player.vrInstance(), nullptr);  // a plain movie
  }
};

TEST_F(VrSupportLibrary, APartialLibraryGivesEverySubstitute) {
  expectSubstitutes(VrBinding::load(folderWith("libqtvr_partial.so").string(), true));
}

TEST_F(VrSupportLibrary, NoLibraryGivesEverySubstitute) {
  expectSubstitutes(VrBinding::load("/nonexistent", true));
}

TEST_F(VrSupportLibrary, TheWholeLibraryDrivesAPanoramaPlayer) {
  std::string folder = folderWith("libqtvr.so").string();
  VrBinding binding = VrBinding::load(folder, true);
  ASSERT_TRUE(binding.bound());
  FakeOwner owner("pano.mov");
  MoviePlayer player(&owner, {nullptr, nullptr, &binding});
  ASSERT_EQ(player.OpenPlayer(), 0);
  ASSERT_NE(player.vrInstance(), nullptr);
  player.SetVRPan(90);
  EXPECT_FLOAT_EQ(player.GetVRPan(), 90);
  player.SetVRQuality(kQTVRAllModes, 0);
  EXPECT_EQ(player.GetVRQuality(kQTVRStatic), 0);
  EXPECT_EQ(player.GetVRNode(), 1u);
  EXPECT_FALSE(player.IsVRObjectNode());

  // Same library and folder, but loaded with `present` false.
  VrBinding absent = VrBinding::load(folder, false);
  MoviePlayer plain(&owner, {nullptr, nullptr, &absent});
  ASSERT_EQ(plain.OpenPlayer(), 0);
  EXPECT_EQ(plain.vrInstance(), nullptr);  // QuickTime says there is no VR
}

}  // namespace
}  // namespace cinebox

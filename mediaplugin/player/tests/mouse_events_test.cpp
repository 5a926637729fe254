/*
 * Drives MoviePlayer::HandlePlayerMouse with host mouse records and checks three results: the
 * window message posted through the message observer, whether the event counts as used up, and,
 * for offscreen panoramas, the calls the VR fake records. The fixture opens a 160 x 120 movie
 * whose sprite rectangle covers it, with a controller bar along its lower part. It installs the
 * observer last, so only messages from each test's own calls are seen. The mouse level given to
 * setMouseLevel chooses between passing a click on, using it up, or only pumping idle time. Later
 * tests cover queued sprite events, inactive players and the stage window.
 */
#include <gtest/gtest.h>

#include "player/player_sprite_link.h"
#include "player/tests/event_fakes.h"
#include "player/tests/fake_vr.h"
#include "player/tests/player_fakes.h"

namespace cinebox {
namespace {

using testing::FakeOwner;
using testing::FakeScriptHost;
using testing::FakeVr;
using Calls = std::vector<std::string>;

// The message posted when a mouse event only gives the movie idle time. The player is built with
// this value, so tests compare against it directly.
constexpr uint32_t kPump = 0xC123;
// Read in the same order as the sprite rectangle {0, 0, 120, 160}, which covers the 160 x 120
// movie (top, left, bottom, right). The bar spans rows 100 to 116 across the full width, so v =
// 108 lands on the bar and v = 50 on the picture.
const qt::Rect kBar{100, 0, 116, 160};

// The time 77 and the modifiers 0x100 are fixed, so the VR fake's "down" call always ends in "77
// 256".
HostMouseEvent mouse(int32_t kind, int16_t v, int16_t h, uint8_t buttons = 0) {
  HostMouseEvent event;
  event.kind = kind, event.v = v, event.h = h, event.buttons = buttons, event.when = 77,
  event.modifiers = 0x100;
  return event;
}

class MouseEvents : public ::testing::Test {
 protected:
  // A player on bars.mov (160 x 120) whose sprite covers the movie exactly, with its bar set.
  void open(const VrBinding* binding, std::initializer_list<uint32_t> flags = {}) {
    player = std::make_unique<MoviePlayer>(&owner, PlayerServices{&host, nullptr, binding, kPump});
    for (uint32_t flag : flags) player->SetPlayerFlag(flag, true);
    player->SetSpriteRect({0, 0, 120, 160});
    player->SetControllerRect(&kBar);
    ASSERT_EQ(player->OpenPlayer(), 0);
    player->SetPlayerActive(true);
    // Installed after opening and activation, so messages posted while opening are never recorded.
    // Each entry keeps the message and its lParam.
    player->setMessageObserver(
        [this](uint32_t message, uintptr_t, intptr_t lParam) { posted.emplace_back(message, lParam); });
  }
  std::vector<uint32_t> messages() {
    std::vector<uint32_t> only;
    // std::exchange empties posted, so each call returns only the messages since the previous
    // call, without their lParam.
    for (auto [message, lParam] : std::exchange(posted, {})) only.push_back(message);
    return only;
  }

  FakeOwner owner;
  FakeScriptHost host;
  std::unique_ptr<MoviePlayer> player;
  std::vector<std::pair<uint32_t, intptr_t>> posted;
};

TEST_F(MouseEvents, KindsBecomeWindowMessages) {
  open(nullptr, {DirectToStage});
  player->setMouseLevel(2);
  // clang-format off
  const struct { int32_t kind; uint32_t message; bool usedUp; } rows[] = {
    {kMouseDown,         kMessageLeftButtonDown,   true},
    {kMouseDoubleClick,  kMessageLeftDoubleClick,  true},
    {kMouseUp,           kMessageRightButtonDown,  true},
    {kRightMouseDown,    kMessageRightButtonDown,  true},
    {kRightDoubleClick,  kMessageRightDoubleClick, true},
    {kRightMouseUp,      kMessageRightButtonUp,    true},
    {kMouseUpOutside,    kPump,                    false},
    {kMouseEnter,        kPump,                    false},
    {0,                  kPump,                    false},
  };
  // clang-format on
  for (auto row : rows) {
    // At level 2, on the stage, each listed kind posts exactly one message. Kinds with no button
    // meaning, kind 0 included, post the idle message and are not used up.
    EXPECT_EQ(player->HandlePlayerMouse(mouse(row.kind, 20, 30), nullptr), row.usedUp) << row.kind;
    ASSERT_EQ(posted.size(), 1u) << row.kind;
    // The lParam packs v into the high word and h into the low word: v = 20 is 0x0014 and h = 30
    // is 0x001E, giving 0x0014001E.
    EXPECT_EQ(posted[0], (std::pair<uint32_t, intptr_t>{row.message, 0x0014001E})) << row.kind;
    posted.clear();
  }
}

TEST_F(MouseEvents, MouseLevelDecidesWhatIsPassedAndUsedUp) {
  // clang-format off
  const struct { int16_t level; int16_t v; bool usedUp; std::vector<uint32_t> posted; } rows[] = {
    {1, 108, true,  {kMessageLeftButtonDown}},  // the bar
    {1, 50,  false, {kPump}},                    // the picture: neither, only idle time
    {2, 50,  true,  {kMessageLeftButtonDown}},
    {3, 50,  false, {kMessageLeftButtonDown}},  // passed, and the host sees it too
    {3, 108, true,  {kMessageLeftButtonDown}},
    {0, 108, false, {kPump}},
  };
  // clang-format on
  open(nullptr, {ControllerVisible});
  // Level 1 passes and uses up only bar clicks. Level 2 uses up every click. Level 3 passes every
  // click but uses up only bar clicks, so the host also sees clicks on the picture. Level 0 passes
  // nothing and only pumps idle time.
  for (const auto& row : rows) {
    player->setMouseLevel(row.level);
    EXPECT_EQ(player->HandlePlayerMouse(mouse(kMouseDown, row.v, 40), nullptr), row.usedUp) << row.level;
    EXPECT_EQ(messages(), row.posted) << row.level << " at " << row.v;
  }
}

// Offscreen movies get idle time too: it is what plays their sound and loops them.
TEST_F(MouseEvents, IdleTimeReachesMoviesOnAndOffTheStage) {
  // Both an offscreen player and one drawn on the stage must pump idle time, once for an idle
  // record and once for a click at level 0. Each pass of open replaces the player.
  for (bool direct : {false, true}) {
    open(nullptr,
         direct ? std::initializer_list<uint32_t>{DirectToStage} : std::initializer_list<uint32_t>{});
    player->HandlePlayerMouse(mouse(0, 20, 30), nullptr);
    player->setMouseLevel(0);
    player->HandlePlayerMouse(mouse(kMouseDown, 20, 30), nullptr);
    EXPECT_EQ(messages(), (std::vector<uint32_t>{kPump, kPump})) << direct;
  }
}

TEST_F(MouseEvents, PanoramasOffscreenGoToQuickTimeVr) {
  FakeVr vr;
  open(&vr.binding);
  player->setMouseLevel(2);
  // Clears the calls the VR fake saw while opening, so each row checks only its own calls.
  vr.take();
  // clang-format off
  const struct { HostMouseEvent event; Calls calls; bool tracking, pressInside; } rows[] = {
    {mouse(kMouseDown, 20, 30, 1),  {"down 20 30 77 256"}, true,  true},
    {mouse(0, 25, 35, 1),           {"still 25 35"},       true,  true},
    {mouse(0, 500, 500, 8),         {"still 500 500"},     true,  true},   // outside: the press stays inside
    {mouse(kMouseUp, 25, 35),       {"up 25 35"},          false, false},
    {mouse(0, 25, 35),              {"within 25 35"},      false, false},
    {mouse(0, 500, 35),             {},                    false, false},  // outside: the controller's idle
    {mouse(kMouseEnter, 5, 6),      {"enter 5 6"},         false, false},
    {mouse(kMouseLeave, 5, 6),      {"leave 5 6"},         false, false},
    {mouse(kMouseUpOutside, 5, 6),  {"up 5 6"},            false, false},
  };
  // clang-format on
  for (const auto& row : rows) {
    // Every event on this path is used up, and none becomes a window message, as the check after
    // the loop confirms.
    EXPECT_TRUE(player->HandlePlayerMouse(row.event, nullptr));
    // Calls read "down v h when modifiers". Idle records become "still" while a press is held,
    // even at 500, 500 outside the movie, and "within" otherwise. An idle record outside the movie
    // with no press reaches no VR call.
    EXPECT_EQ(vr.take(), row.calls) << row.event.kind;
    EXPECT_EQ(player->vrTracking(), row.tracking) << row.event.kind;
    EXPECT_EQ(player->vrPressInside(), row.pressInside) << row.event.kind;
  }
  EXPECT_TRUE(posted.empty());
  player->setMouseLevel(3);
  // Level 3 still sends the press to VR, as the last check shows, but reports it as not used up.
  EXPECT_FALSE(player->HandlePlayerMouse(mouse(kMouseDown, 20, 30, 1), nullptr));
  player->setMouseLevel(1);  // VR wants level 2 or 3: the controller path
  // At level 1 the release takes the controller path, so the VR fake's only call remains the
  // level-3 press.
  player->HandlePlayerMouse(mouse(kMouseUp, 20, 30), nullptr);
  EXPECT_EQ(vr.take(), Calls{"down 20 30 77 256"});
}

TEST_F(MouseEvents, TheActorPassesTheHostsRecordOnWhole) {
  FakeVr vr;
  open(&vr.binding);
  player->setMouseLevel(2);
  vr.take();
  // The button state is the host's: a press inside held with the right button (bit 3) stays a
  // press, and an idle event without buttons ends it.
  modlet::SpriteEventRecord record{};
  record.kind = kMouseDown, record.v = 20, record.h = 30, record.when = 77, record.buttons = 1;
  record.modifiers = 0x100;
  PlayerSpriteLink link(Plugin());
  // PlayerSpriteLink hands the host's sprite record to the player and answers 1 for a used-up
  // press.
  EXPECT_EQ(link.HandlePlayerMouse(*player, record), 1);
  // An idle record with only bit 3 set keeps the press held, because the host's button bits are
  // read as they are.
  record.kind = 0, record.buttons = 8;
  link.HandlePlayerMouse(*player, record);
  EXPECT_TRUE(player->vrPressInside());
  record.buttons = 0;
  // Buttons 0 ends the press. Both idle records still reached VR as "still" calls at the record's
  // own point.
  link.HandlePlayerMouse(*player, record);
  EXPECT_FALSE(player->vrPressInside());
  EXPECT_EQ(vr.take(), (Calls{"down 20 30 77 256", "still 20 30", "still 20 30"}));
}

TEST_F(MouseEvents, AVrMovieOnTheStageTakesTheControllerPath) {
  FakeVr vr;
  open(&vr.binding, {DirectToStage});
  player->setMouseLevel(3);
  vr.take();
  // On the stage, a VR movie at level 3 makes no VR calls. The press posts a left-button message
  // like any other movie.
  player->HandlePlayerMouse(mouse(kMouseDown, 20, 30, 1), nullptr);
  EXPECT_EQ(vr.take(), Calls{});
  EXPECT_EQ(messages(), std::vector<uint32_t>{kMessageLeftButtonDown});
}

TEST_F(MouseEvents, QueuedEventsAreSentOnEveryCall) {
  FakeVr vr;
  open(&vr.binding);
  host.symbols = {{31, "enterNode"}};
  player->InstallVRCallback(kNodeEnterEvent, 31);
  // Channel 4 is the sprite the command names. Symbol 31, installed for node entry, names
  // "enterNode".
  player->SetSpriteContext(nullptr, nullptr, 4);
  for (bool vrPath : {true, false}) {
    player->setMouseLevel(vrPath ? 2 : 1);
    player->QueuePlayerEvent(kNodeEnterEvent, 2, 0);
    // An idle record drains the queue on both the VR path (level 2) and the controller path (level
    // 1).
    player->HandlePlayerMouse(mouse(0, 20, 30), nullptr);
    EXPECT_EQ(host.commands, Calls{"SendSprite 4, #enterNode, 2"}) << vrPath;
    host.commands.clear();
  }
}

TEST_F(MouseEvents, AnInactivePlayerAnswersFalse) {
  open(nullptr);
  player->SetPlayerActive(false);
  // An inactive player answers false to a button message.
  EXPECT_FALSE(player->PostWindowMessage(kMessageLeftButtonDown, 0, 0x00640050, 0));
  player->SetPlayerActive(true);
  // An active player also answers false for the idle message.
  EXPECT_FALSE(player->PostWindowMessage(kPump, 0, 0, 0));
}

TEST_F(MouseEvents, TheStageWindowGetsAPortWhileAttached) {
  open(nullptr);
  host.stage = 0x57A6;
  // Attaching with false takes the host's stage window. Attaching with true drops it back to 0.
  player->AttachStageWindow(false);
  EXPECT_EQ(player->stageWindow(), 0x57A6u);
  player->AttachStageWindow(true);
  EXPECT_EQ(player->stageWindow(), 0u);
  host.stage = 0;  // a link to the stage is missing
  // With host.stage at 0 there is no window to take, so the stage window stays 0.
  player->AttachStageWindow(false);
  EXPECT_EQ(player->stageWindow(), 0u);
}

}  // namespace
}  // namespace cinebox

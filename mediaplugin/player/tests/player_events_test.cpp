/*
 * Tests the player's event queue and how queued events reach the host: SendSprite commands through
 * the script host, VR event calls on kind-zero hosts, and cue points through the sprite's sink.
 * The fixture maps each VR callback slot to a handler symbol, installs every slot, and binds the
 * sprite context to channel 2. The context's anchor has a use count that shows when the player
 * holds it. The QuickTime VR procedures (intercept, leaving, mouse-over, entering) queue events
 * and may cancel the action. DrainPlayerEvents then sends the events and, unless the script
 * answers "Cancel", replays the action through VR with a one-time pass-through. A final test
 * queues from a worker thread while the main thread drains.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "player/tests/event_fakes.h"
#include "player/tests/fake_vr.h"
#include "player/tests/player_fakes.h"

namespace cinebox {
namespace {

using testing::FakeCueSink;
using testing::FakeOwner;
using testing::FakeScriptHost;
using testing::FakeSpriteHost;
using testing::FakeVr;
using Calls = std::vector<std::string>;

// Handler symbols, one per VR callback slot.
enum : int32_t { kEnterSpot = 101, kExitSpot, kTrigger, kMoved, kEnterNode, kLeaveNode };

class PlayerEvents : public ::testing::Test {
 protected:
  PlayerEvents() {
    // The symbols are numbered in slot order, so slot index i is installed below with kEnterSpot +
    // i.
    host.symbols = {{kEnterSpot, "enterHotSpot"}, {kExitSpot, "exitHotSpot"},
                    {kTrigger, "triggerHotSpot"}, {kMoved, "moved"},
                    {kEnterNode, "enterNode"},    {kLeaveNode, "leaveNode"}};
    EXPECT_EQ(player.OpenPlayer(), 0);
    for (int index = 0; index < kVrCallbackCount; ++index)
      player.InstallVRCallback(index, kEnterSpot + index);
    // Channel 2 is the number every expected SendSprite command names.
    player.SetSpriteContext(holdAnchor, sprite, 2);
    // Drops the calls VR saw while opening, so each test's take() sees only its own calls.
    vr.take();
  }
  // QuickTime VR asking whether a hot-spot click may happen.
  bool interceptTrigger(uint32_t hotSpot) {
    // The hot-spot id travels in the record's first parameter as a pointer-sized value.
    QTVRInterceptRecord record{kQTVRTriggerHotSpotSelector, 1, {reinterpret_cast<void*>(uintptr_t(hotSpot))}};
    bool cancel = false;
    // Calls the intercept procedure the player gave VR, with VR's instance and refCon. The
    // returned flag says whether VR should drop the click.
    vr.intercept(vr.instance, &record, vr.refCon, &cancel);
    return cancel;
  }
  bool leaveNode(uint32_t from, uint32_t to) {
    bool cancel = false;
    vr.leaving(vr.instance, from, to, &cancel, vr.refCon);
    return cancel;
  }

  FakeVr vr;
  FakeScriptHost host;
  FakeOwner owner{"cues.mov"};
  std::shared_ptr<int> anchor = std::make_shared<int>(0);
  // Each hold hands out another shared_ptr to anchor, so anchor.use_count() rises by one while the
  // player keeps it.
  MoviePlayer::AnchorHold holdAnchor = [this] { return std::shared_ptr<void>(anchor); };
  std::shared_ptr<FakeSpriteHost> sprite = std::make_shared<FakeSpriteHost>();
  MoviePlayer player{&owner, {&host, nullptr, &vr.binding}};
};

TEST_F(PlayerEvents, TheQueueHoldsNineEvents) {
  for (int n = 0; n < 9; ++n) EXPECT_TRUE(player.QueuePlayerEvent(kHotSpotEnterEvent, n, 0)) << n;
  // The queue has nine slots, so a tenth event is refused.
  EXPECT_FALSE(player.QueuePlayerEvent(kHotSpotEnterEvent, 9, 0));
  EXPECT_EQ(player.DrainPlayerEvents(), 0);
  ASSERT_EQ(host.commands.size(), 9u);
  // Draining sends all nine in queue order, so the last command carries 8, and the queue ends
  // empty.
  EXPECT_EQ(host.commands.back(), "SendSprite 2, #enterHotSpot, 8");
  EXPECT_TRUE(player.events().empty());
  PlayerEvent event;
  // Removing from an empty queue answers kResultNotReady.
  EXPECT_EQ(player.events().remove(event), kResultNotReady);
}

TEST_F(PlayerEvents, ViewChangesBetweenDrainsGiveOneMovedCall) {
  for (int n = 0; n < 3; ++n) player.QueuePlayerEvent(kViewMovedEvent, 0, 0);
  player.QueuePlayerEvent(kNodeEnterEvent, 4, 0);
  player.QueuePlayerEvent(kViewMovedEvent, 0, 0);
  player.DrainPlayerEvents();
  // Moved events coalesce. The three before the node entry and the one after it give a single
  // moved call, sent in the place of the first.
  EXPECT_EQ(host.commands, (Calls{"SendSprite 2, #moved", "SendSprite 2, #enterNode, 4"}));
  // After a drain a moved event can be queued again.
  player.QueuePlayerEvent(kViewMovedEvent, 0, 0);  // the earlier one has gone
  EXPECT_TRUE(player.events().isQueued(kViewMovedEvent));
}

TEST_F(PlayerEvents, SendSpriteCommandsByKind) {
  // clang-format off
  const struct { int32_t channel, kind, a, b; const char* command; } rows[] = {
    {2,  kHotSpotEnterEvent,   7, 0, "SendSprite 2, #enterHotSpot, 7"},
    {2,  kHotSpotExitEvent,    7, 0, "SendSprite 2, #exitHotSpot, 7"},
    {2,  kHotSpotTriggerEvent, 7, 0, "SendSprite 2, #triggerHotSpot, 7"},
    {2,  kViewMovedEvent,      0, 0, "SendSprite 2, #moved"},
    {2,  kNodeEnterEvent,      3, 0, "SendSprite 2, #enterNode, 3"},
    {2,  kNodeExitEvent,       1, 2, "SendSprite 2, #leaveNode, 1, 2"},
    {-3, kNodeEnterEvent,     -1, 0, "SendSprite -3, #enterNode, -1"},
    {0,  kNodeEnterEvent,      3, 0, nullptr},  // channel 0: no command at all
    {2,  6,                    3, 0, nullptr},
    {2,  kCueEvent,            0, 0, nullptr},
  };
  // clang-format on
  for (const auto& row : rows) {
    player.SetSpriteContext(holdAnchor, sprite, row.channel);
    host.commands.clear();
    // SendSpriteEvent answers whether to cancel, which is false for every row when no script
    // result is set. Channel 0, kind 6 and cue events give no command. A negative channel or
    // argument is written as it is.
    EXPECT_FALSE(player.SendSpriteEvent(row.kind, row.a, row.b));
    EXPECT_EQ(host.commands, row.command ? Calls{row.command} : Calls{}) << row.kind;
  }
}

TEST_F(PlayerEvents, ALongHandlerNameArrivesWhole) {
  std::string name(255, 'h');
  host.symbols[kEnterNode] = name;
  // A 255-character handler name is passed whole, not cut.
  player.SendSpriteEvent(kNodeEnterEvent, 123456789, 0);
  EXPECT_EQ(host.commands, Calls{"SendSprite 2, #" + name + ", 123456789"});
}

TEST_F(PlayerEvents, CancelKeepsTheHotSpotAndTheNode) {
  host.result = "Cancel";
  // With the script answering "Cancel", both procedures cancel at once and queue their events.
  // Draining sends both commands but replays nothing and leaves pass-through off.
  EXPECT_TRUE(interceptTrigger(4));
  EXPECT_TRUE(leaveNode(1, 2));
  player.DrainPlayerEvents();
  EXPECT_EQ(host.commands, (Calls{"SendSprite 2, #triggerHotSpot, 4", "SendSprite 2, #leaveNode, 1, 2"}));
  EXPECT_EQ(vr.take(), Calls{});
  EXPECT_FALSE(player.HasFlag(VRPassThrough));
}

TEST_F(PlayerEvents, AnyOtherResultReplaysPastTheProcedures) {
  for (std::optional<std::string> result :
       {std::optional<std::string>("cancelled"), std::optional<std::string>()}) {
    // Any result other than "Cancel", including no result at all, leads to a replay.
    host.result = result;
    interceptTrigger(4);
    player.DrainPlayerEvents();
    EXPECT_EQ(vr.take(), Calls{"trigger 4"});
    // The replay comes back through the intercept, which lets it through once.
    EXPECT_TRUE(player.HasFlag(VRPassThrough));
    // The replayed trigger comes back through the intercept, which lets it through without queuing
    // and clears the flag.
    EXPECT_FALSE(interceptTrigger(4));
    EXPECT_FALSE(player.HasFlag(VRPassThrough));
    EXPECT_TRUE(player.events().empty());

    leaveNode(1, 2);
    player.DrainPlayerEvents();
    // Leaving node 1 for node 2 is replayed as a jump to node 2, and that leave is then let
    // through.
    EXPECT_EQ(vr.take(), Calls{"go to 0x2"});
    EXPECT_FALSE(leaveNode(1, 2));
    EXPECT_TRUE(player.events().empty());
  }
}

TEST_F(PlayerEvents, AFullQueueLetsTheActionHappen) {
  for (int n = 0; n < 9; ++n) player.QueuePlayerEvent(kNodeEnterEvent, n, 0);
  // With the queue full, the procedures cannot queue and do not cancel, so the action goes ahead
  // unreported.
  EXPECT_FALSE(interceptTrigger(4));
  EXPECT_FALSE(leaveNode(1, 2));
}

TEST_F(PlayerEvents, ProceduresQueueTheirEvents) {
  vr.mouseOver(vr.instance, 5, kQTVRHotSpotEnter, vr.refCon);
  vr.mouseOver(vr.instance, 5, kQTVRHotSpotWithin, vr.refCon);
  vr.mouseOver(vr.instance, 5, kQTVRHotSpotLeave, vr.refCon);
  QTVRInterceptRecord pan{kQTVRSetPanAngleSelector, 1, {}};
  bool cancel = true;
  vr.intercept(vr.instance, &pan, vr.refCon, &cancel);
  EXPECT_FALSE(cancel);
  EXPECT_FALSE(player.vrNodeEntered());
  vr.entering(vr.instance, 2, vr.refCon);
  EXPECT_TRUE(player.vrNodeEntered());
  // Entering and leaving hot spot 5 queue kinds 0 and 1 with the spot id, and being within it
  // queues nothing. A pan change queues kind 3 and is never cancelled. Entering node 2 queues kind
  // 4 and marks the node entered.
  EXPECT_EQ(testing::takeQueued(player),
            (std::vector<std::pair<int, int32_t>>{{0, 5}, {1, 5}, {3, 0}, {4, 2}}));
}

TEST_F(PlayerEvents, DrainStopsAtAFailedDispatchAndLetsGoOfTheAnchor) {
  long outside = anchor.use_count();
  long during = 0;
  host.onCommand = [&](const std::string&) { during = anchor.use_count(); };
  owner.memberCues = std::make_unique<CuePointList>(std::vector<CuePoint>{{0, "Start", true}});
  player.QueuePlayerEvent(kNodeEnterEvent, 1, 0);
  player.QueuePlayerEvent(kCueEvent, 99, 0);  // no such cue point
  player.QueuePlayerEvent(kNodeEnterEvent, 2, 0);
  // Cue 99 has no cue point, so the drain stops there with kResultFailed after sending the node 1
  // command.
  EXPECT_EQ(player.DrainPlayerEvents(), kResultFailed);
  EXPECT_EQ(host.commands, Calls{"SendSprite 2, #enterNode, 1"});
  // During dispatch the player holds one extra reference to the anchor, and it is released when
  // the drain ends, even on failure.
  EXPECT_EQ(during, outside + 1);
  EXPECT_EQ(anchor.use_count(), outside);
  // The next drain sends node 2 and does not retry the failed cue event, leaving two commands in
  // total.
  EXPECT_EQ(player.DrainPlayerEvents(), 0);
  EXPECT_EQ(host.commands.size(), 2u);
  EXPECT_EQ(player.DrainPlayerEvents(), 0);  // nothing to send
}

TEST_F(PlayerEvents, CueEventsCarryTheMembersCuePoint) {
  owner.memberCues = std::make_unique<CuePointList>(
      std::vector<CuePoint>{{0, "Start", true}, {1000, std::string(40, 'n'), true}});
  player.QueuePlayerEvent(kCueEvent, 0, 0);
  player.QueuePlayerEvent(kCueEvent, 1, 0);
  EXPECT_EQ(player.DrainPlayerEvents(), 0);
  // Each cue carries its index, time and name. Names reach the sink cut to 31 characters.
  EXPECT_EQ(sprite->sink->cues,
            (std::vector<FakeCueSink::Cue>{{0, 0, "Start"}, {1, 1000, std::string(31, 'n')}}));
  // An index past the end of the list fails.
  EXPECT_EQ(player.SendCueEvent(2), kResultFailed);
  // A negative index fails too.
  EXPECT_EQ(player.SendCueEvent(-1), kResultFailed);
  player.ResetPlayerFromAsset();  // the member's media changed: the sprite's sink is let go
  // After a reset the player has let go of the sink, so a cue is not ready, and the sink keeps
  // only its earlier two cues.
  EXPECT_EQ(player.SendCueEvent(0), kResultNotReady);
  EXPECT_EQ(sprite->sink->cues.size(), 2u);
  sprite->sink = nullptr;
  player.SetSpriteContext(holdAnchor, sprite, 2);
  // A sprite with no sink is also not ready.
  EXPECT_EQ(player.SendCueEvent(0), kResultNotReady);
}

TEST_F(PlayerEvents, KindZeroHostsGetVrEventMessagesAndNeverCancel) {
  host.kind = kHostKindZero;
  host.result = "Cancel";
  EXPECT_FALSE(player.SendSpriteEvent(kNodeExitEvent, 1, 2));
  EXPECT_FALSE(player.SendSpriteEvent(kViewMovedEvent, 0, 0));
  // A kind-zero host gets each event as the handler symbol followed by its arguments, with only
  // the symbol for moved. No command is written, and "Cancel" never cancels.
  EXPECT_EQ(sprite->vrEvents, (std::vector<std::vector<int32_t>>{{kLeaveNode, 1, 2}, {kMoved}}));
  EXPECT_EQ(host.commands, Calls{});
}

TEST_F(PlayerEvents, MissingHostPartsSendNothingAndCancelNothing) {
  host.result = "Cancel";
  host.scripting = false;  // no scripting interface
  // Each missing part sends nothing and cancels nothing: no scripting, no handler name, an unknown
  // host kind, a sprite that does not answer VR events, and no sprite context.
  EXPECT_FALSE(player.SendSpriteEvent(kHotSpotTriggerEvent, 1, 0));
  host.scripting = true;
  host.symbols.erase(kTrigger);  // the host cannot name the handler
  EXPECT_FALSE(player.SendSpriteEvent(kHotSpotTriggerEvent, 1, 0));
  host.kind = 5;
  EXPECT_FALSE(player.SendSpriteEvent(kNodeExitEvent, 1, 2));
  host.kind = kHostKindZero;
  sprite->answersVrEvents = false;
  EXPECT_FALSE(player.SendSpriteEvent(kNodeExitEvent, 1, 2));
  player.SetSpriteContext(nullptr, nullptr, 2);
  EXPECT_FALSE(player.SendSpriteEvent(kNodeExitEvent, 1, 2));
  EXPECT_TRUE(sprite->vrEvents.empty());

  FakeOwner plainOwner;
  MoviePlayer noVr(&plainOwner, {});  // no host, no VR
  noVr.OpenPlayer();
  noVr.QueuePlayerEvent(kHotSpotTriggerEvent, 1, 0);
  // A player with no host and no VR still drains without error, and ReadScriptResult gives false.
  EXPECT_EQ(noVr.DrainPlayerEvents(), 0);
  EXPECT_FALSE(noVr.ReadScriptResult());
}

TEST_F(PlayerEvents, AWorkerAddsWhileTheHostDrains) {
  std::vector<int32_t> sent;
  host.onCommand = [&](const std::string& command) {
    // Each command ends in the event's number, so parsing after the last space recovers the order
    // in which commands were sent.
    sent.push_back(std::stoi(command.substr(command.rfind(' '))));
  };
  std::atomic<bool> done = false;
  std::vector<int32_t> accepted;
  std::thread worker([&] {
    for (int32_t n = 0; n < 20000; ++n)
      if (player.QueuePlayerEvent(kNodeEnterEvent, n, 0)) accepted.push_back(n);
    done = true;
  });
  while (!done) player.DrainPlayerEvents();
  worker.join();
  // A last drain after the join sends whatever the worker queued after the loop's final drain.
  player.DrainPlayerEvents();
  // Equal lists mean no accepted event was lost, duplicated or reordered while queuing and
  // draining overlapped.
  EXPECT_EQ(sent, accepted);
}

}  // namespace
}  // namespace cinebox

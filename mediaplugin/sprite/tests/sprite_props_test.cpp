// The sprite's script properties and methods.
#include <gtest/gtest.h>

#include "sprite/tests/sprite_fixture.h"

namespace cinebox::testing {
namespace {

using SpriteProps = SpriteTest;

// A tick is a sixtieth of a second here: 90 ticks is 1500 ms, and 1 tick (16.67 ms) shows as "16",
// so the millisecond time drops the fraction.
TEST_F(SpriteProps, TimesInTicksAndMilliseconds) {
  makeActor("cues.mov");
  // The duration is compared in ticks, as the properties report it. At least 91 ticks keeps the
  // 90-tick set below inside the movie.
  const int32_t duration = player->MovieTimeToTicks(player->GetPlayerDuration());
  ASSERT_GT(duration, 90);
  EXPECT_EQ(std::to_string(duration), describe(get(kSymStopTime))) << "loop stop 0: the duration";
  EXPECT_EQ("[0, 0]", describe(get(kSymLoopBounds)));
  EXPECT_EQ(std::to_string(duration), describe(get(kSymDuration)));

  for (auto [ticks, ms] : {std::pair{90, "1500"}, {1, "16"}}) {
    modlet::HostValue t = integer(ticks);
    // The time is set through one property name and read back through two others, so all three
    // must show the same position.
    EXPECT_EQ(modlet::kOk, actor->SetProp(sym(kSymMtime), &t));
    EXPECT_EQ(std::to_string(ticks), describe(get(kSymMovietime)));
    EXPECT_EQ(ms, describe(get(kSymCurrentTime)));
  }

  modlet::HostValue stop = integer(50);
  EXPECT_EQ(modlet::kOk, actor->SetProp(sym(kSymStopTime), &stop));
  modlet::HostValue junk = text("x");
  // Text is no number, yet the call still succeeds, and the start of the loop bounds below stays
  // 0.
  EXPECT_EQ(modlet::kOk, actor->SetProp(sym(kSymStartTime), &junk)) << "start time always answers 0";
  // The stop time of 50 ticks becomes the end of the loop bounds.
  EXPECT_EQ("[0, 50]", describe(get(kSymLoopBounds)));
}

TEST_F(SpriteProps, ScaleTranslationAndRotationRoundTrip) {
  makeActor();
  // The host site counts the redraws the actor asks for.
  actor->SetSpriteCallback(callback->callback());
  modlet::HostValue list{};
  host.lists()->ops->newList(host.lists(), &list);
  for (double d : {50.0, 200.0}) {
    modlet::HostValue item = floating(d);
    host.lists()->ops->append(host.lists(), &list, &item);
  }
  // The scale list is in percent: 50 and 200 become player factors of 0.5 horizontally and 2.0
  // vertically, and the list reads back unchanged.
  EXPECT_EQ(modlet::kOk, actor->SetProp(sym(kSymScale), &list));
  EXPECT_EQ(0.5, player->scaleH());
  EXPECT_EQ(2.0, player->scaleV());
  EXPECT_EQ("[50.0, 200.0]", describe(get(kSymScale)));
  // This list was not made through text(), so the fixture does not release it and the test must.
  values()->ops->releaseValue(values(), &list);

  modlet::HostValue bad = text("x");
  EXPECT_NE(modlet::kOk, actor->SetProp(sym(kSymRotation), &bad));
  // The count of 2 includes the rotation set that failed to convert its text.
  EXPECT_EQ(2, callback->redraws()) << "rotation redraws on a failed conversion too";
  modlet::HostValue angle = floating(45);
  actor->SetProp(sym(kSymRotation), &angle);
  EXPECT_EQ("45.0", describe(get(kSymRotation)));
}

TEST_F(SpriteProps, MouseLevelKeepsItsLevelForUnknownSymbols) {
  makeActor();
  modlet::HostValue all = symbolValue(kSymAll);
  EXPECT_EQ(modlet::kOk, actor->SetProp(sym(kSymMouseLevel), &all));
  EXPECT_EQ("#all", describe(get(kSymMouseLevel)));
  modlet::HostValue other = symbolValue(kSymPanorama);
  // An unknown symbol is still accepted; the level stays at 2, the value #all set.
  EXPECT_EQ(modlet::kOk, actor->SetProp(sym(kSymMouseLevel), &other));
  EXPECT_EQ(2, player->mouseLevel());
}

TEST_F(SpriteProps, VisibleZeroDeactivatesADrawnPlayer) {
  makeActor();
  actor->SetSpriteCallback(callback->callback());
  FakeContext context(modlet::kDrawDib);
  // Drawing into a DIB context is what activates the player.
  actor->Draw({{0, 0, 240, 320}, 0, 0, {0, 0}, 0}, &context.face);
  ASSERT_TRUE(player->HasFlag(Active));
  modlet::HostValue zero = integer(0);
  // The actor still answers not-handled, so the host goes on to handle visibility itself. The
  // actor has meanwhile deactivated the player, with one state change and one redraw.
  EXPECT_EQ(modlet::kPropertyNotHandled, actor->SetProp(sym(kSymVisibility), &zero));
  EXPECT_FALSE(player->HasFlag(Active));
  EXPECT_EQ(1, callback->stateChanges());
  EXPECT_EQ(1, callback->redraws());
}

TEST_F(SpriteProps, UnknownNamesAndMissingPlayer) {
  // An actor with no notices has no player: its player properties answer kNotReady. The member
  // property loop and the method still come back as not handled.
  QuickTimeActor bare(Plugin());
  modlet::HostValue out{}, one = integer(1);
  EXPECT_EQ(modlet::kNotReady, bare.GetProp(sym(kSymMovierate), &out));
  EXPECT_EQ(modlet::kNotReady, bare.SetProp(sym(kSymMtime), &one));
  EXPECT_EQ(modlet::kPropertyNotHandled, bare.GetProp(sym(kSymLoop), &out)) << "members' names pass on";
  EXPECT_EQ(modlet::kMethodNotHandled, bare.CallMethod(sym(kSymTrackType), 2, nullptr, &out));

  makeActor();
  EXPECT_EQ(modlet::kPropertyNotHandled, actor->GetProp(sym(kSymLoop), &out));
  // Without a VR binding, the VR properties answer fixed defaults instead of failing.
  EXPECT_EQ("#panorama", describe(get(kSymVRnodetype))) << "no VR";
  EXPECT_EQ("#normalQuality", describe(get(kSymStaticQuality)));
  EXPECT_EQ("#full", describe(get(kSymVRWarpMode)));
  EXPECT_EQ("0", describe(get(kSymIsVRMovie)));
  modlet::HostValue bogus = symbolValue(kSymPanorama);
  // A symbol that names no quality is refused as a bad argument.
  EXPECT_EQ(modlet::kBadArgument, actor->SetProp(sym(kSymMotionQuality), &bogus));
  EXPECT_EQ(0u, actor->flags() & kActorPrivatePlayer);
}

TEST_F(SpriteProps, MediaBusyEndsWithTheMovie) {
  makeActor();
  EXPECT_EQ("1", describe(get(kSymMediaBusy)));
  // Moving to the duration in ticks puts the movie at its end, which ends the busy state.
  modlet::HostValue end = integer(player->MovieTimeToTicks(player->GetPlayerDuration()));
  actor->SetProp(sym(kSymMovietime), &end);
  EXPECT_EQ("0", describe(get(kSymMediaBusy)));
}

// count includes args[0]; firstArgument goes in args[1], which is a track index for the track
// methods.
struct MethodCase {
  SymbolIndex method;
  int32_t count;
  int32_t firstArgument;
  modlet::Result expected;
};

TEST_F(SpriteProps, MethodArgumentChecks) {
  makeActor();
  const int32_t tracks = player->GetTrackCount();
  // Valid track indexes run from 1 to the track count, so 0 and tracks + 1 are out of range. Each
  // method has its own expected argument count, and a wrong count gets that method's error.
  const MethodCase cases[] = {
      {kSymTrackEnabled, 2, 1, modlet::kOk},
      {kSymTrackEnabled, 3, 1, modlet::kWrongArgumentCount},
      {kSymTrackEnabled, 2, 0, modlet::kArgumentOutOfRange},
      {kSymTrackEnabled, 2, tracks + 1, modlet::kArgumentOutOfRange},
      {kSymSetTrackEnabled, 2, 1, modlet::kWrongArgumentCountThree},
      {kSymTrackNextKeyTime, 2, tracks + 1, modlet::kArgumentOutOfRange},
      {kSymTrackText, 2, 0, modlet::kOk},
      {kSymSwing, 3, 0, modlet::kWrongArgumentCountFive},
      {kSymVRGetHotSpotRect, 1, 0, modlet::kWrongArgumentCount},
      {kSymIsPastCuePoint, 3, 1, modlet::kWrongArgumentCount},
  };
  for (const MethodCase& c : cases) {
    // Three values are always built, so a case with a count of 3 reads real values.
    modlet::HostValue args[3] = {integer(0), integer(c.firstArgument), integer(1)};
    modlet::HostValue result{};
    EXPECT_EQ(c.expected, actor->CallMethod(sym(c.method), c.count, args, &result))
        << kSymbolNames[c.method] << " " << c.firstArgument;
  }
  modlet::HostValue args[2] = {integer(0), integer(1)};
  modlet::HostValue result{};
  actor->CallMethod(sym(kSymTrackEnabled), 2, args, &result);
  EXPECT_EQ("1", describe(result));
}

TEST_F(SpriteProps, NudgeSwingAndCuePoints) {
  owner.memberCues = std::make_unique<CuePointList>(
      std::vector<CuePoint>{{0, "Go", true}, {500, "Go", true}, {2500, "Later", true}});
  // The third argument gives the player the fake VR binding.
  makeActor("bars.mov", false, true);
  ASSERT_TRUE(player->hasVrInstance());
  // At 1000 ms, the cue points at 0 and 500 ms are passed and the one at 2500 ms is ahead.
  modlet::HostValue second = integer(60);  // 1000 ms
  actor->SetProp(sym(kSymMovietime), &second);
  modlet::HostValue result{};
  modlet::HostValue nudge[2] = {integer(0), symbolValue(kSymUpLeft)};
  // Drains earlier VR calls so only the nudges below are recorded.
  fakeVr.take();
  EXPECT_EQ(modlet::kOk, actor->CallMethod(sym(kSymNudge), 2, nudge, &result));
  nudge[1] = symbolValue(kSymPanorama);
  // #panorama is no direction, so only the up-left nudge reaches VR, as 135 degrees.
  EXPECT_EQ(modlet::kArgumentOutOfRange, actor->CallMethod(sym(kSymVRNudge), 2, nudge, &result));
  EXPECT_EQ(std::vector<std::string>{"nudge 135"}, fakeVr.take());

  modlet::HostValue swing[6] = {integer(0), floating(1), floating(2), floating(3), integer(9), integer(9)};
  EXPECT_EQ(modlet::kOk, actor->CallMethod(sym(kSymSwing), 6, swing, &result));
  EXPECT_EQ(modlet::kOk, actor->CallMethod(sym(kSymVRSwing), 5, swing, &result));
  std::vector<std::string> speeds;
  for (const std::string& call : fakeVr.take())
    if (call.rfind("transition property", 0) == 0) speeds.push_back(call.substr(call.rfind(' ') + 1));
  // The six-argument swing passes a speed of 5; the five-argument one takes its fifth value, 9.
  EXPECT_EQ((std::vector<std::string>{"5", "9"}), speeds) << "six arguments: the speed is 5";

  modlet::HostValue byName[2] = {integer(0), text("Go")};
  EXPECT_EQ(modlet::kOk, actor->CallMethod(sym(kSymIsPastCuePoint), 2, byName, &result));
  // Both "Go" cue points (0 and 500 ms) lie before 1000 ms.
  EXPECT_EQ("2", describe(result)) << "a name passed twice";
  modlet::HostValue byNumber[2] = {integer(0), integer(3)};
  // Cue points are numbered from 1: number 3 is the one at 2500 ms.
  actor->CallMethod(sym(kSymIsPastCuePoint), 2, byNumber, &result);
  EXPECT_EQ("0", describe(result)) << "the third cue point is still ahead";
  byNumber[1] = integer(2);
  actor->CallMethod(sym(kSymIsPastCuePoint), 2, byNumber, &result);
  EXPECT_EQ("1", describe(result));
}

TEST_F(SpriteProps, UnknownMethodsReachTheMember) {
  makeActor();
  modlet::HostValue args[2] = {integer(0), integer(1)};
  modlet::HostValue result{};
  // Methods the actor does not take go to the asset's callMemberMethod. Its 0x1234 comes back as
  // the result, and each method is recorded with its count.
  EXPECT_EQ(0x1234, actor->CallMethod(sym(kSymTrackType), 2, args, &result));
  EXPECT_EQ(0x1234, actor->CallMethod(sym(kSymTrackCount), 1, args, &result));
  EXPECT_EQ((std::vector<std::pair<modlet::Symbol, int32_t>>{{sym(kSymTrackType), 2}, {sym(kSymTrackCount), 1}}),
            asset.memberCalls);
}

}  // namespace
}  // namespace cinebox::testing

// The member's media record: defaults, notices to actors, the player pool and the mask cache.
#include "member/member_media.h"

#include <gtest/gtest.h>

#include "member/tests/member_test_support.h"

namespace {

using namespace cinebox;
using cinebox::test::RecordingActor;

TEST(MemberMedia, FreshRecordHoldsTheDefaults) {
  // Defaults are set at construction: the natural box {-60, -80, 60, 80} is top, left, bottom,
  // right, centred on the origin, 120 tall and 160 wide.
  MemberMedia media(Plugin(), nullptr);
  EXPECT_EQ(0x11u, media.state());
  EXPECT_EQ(0x00018218u, media.flags());
  const MemberMedia::StoredFields f = media.storedFields();
  EXPECT_EQ((qt::Rect{-60, -80, 60, 80}), f.naturalBox) << "160 x 120";
  EXPECT_EQ(16, f.controllerHeight);
  EXPECT_EQ(1.0, f.scaleH);
  EXPECT_EQ(1.0, f.scaleV);
}

TEST(MemberMedia, SettersNotifyActorsInListOrderUnlessNoticesAreOff) {
  MemberMedia media(Plugin(), nullptr);
  RecordingActor first, second;
  media.AddActor(&first);
  media.AddActor(&second);
  // Only the second actor answers 0x40, so each setter giving 0x40 shows an actor's non-kOk answer
  // reaches the caller.
  second.answer = 0x40;
  EXPECT_EQ(0x40, media.SetFlag(kFlagLoop, true));
  EXPECT_EQ(0x40, media.SetScale(0.5, 2.0));
  media.SetRotation(90);
  media.SetTranslation(3, 4);
  media.SetFrameRate(12);
  // Both actors get every setter's code, in the order the setters were called.
  EXPECT_EQ(
      (std::vector<uint32_t>{kFlagLoop, kNoticeScale, kNoticeRotation, kNoticeTranslation, kNoticeFrameRate}),
      first.codes());
  EXPECT_EQ(first.codes(), second.codes());

  // SetNotify gives back the previous setting: true here, then false when notices are turned back
  // on.
  EXPECT_TRUE(media.SetNotify(false));
  first.notices.clear();
  EXPECT_EQ(modlet::kOk, media.SetFlag(kFlagCrop, true));
  EXPECT_TRUE(media.flag(kFlagCrop));
  EXPECT_TRUE(first.notices.empty()) << "notices off: no actor is called";
  EXPECT_FALSE(media.SetNotify(true));

  // Removing the same actor twice fails the second time, and the other actor stays.
  EXPECT_EQ(modlet::kOk, media.RemoveActor(&first));
  EXPECT_EQ(modlet::kBadArgument, media.RemoveActor(&first));
  EXPECT_EQ(1u, media.actorCount());
}

// Switching the invert mask sends kFlagInvertMask. The cached region is dropped, with kNoticeMask
// sent as well, only while kFlagMaskFollowsInvert is set.
TEST(MemberMedia, MaskChangesDiscardTheCacheButInvertMaskOnlyWhenItFollows) {
  MemberMedia media(Plugin(), nullptr);
  RecordingActor actor;
  media.AddActor(&actor);
  auto cached = qt::Region::make({0, 0, 4, 4});
  media.setMaskCache(cached);

  media.SetFlag(kFlagMaskFollowsInvert, false);
  actor.notices.clear();
  media.SetInvertMask(true);
  EXPECT_TRUE(media.hasMaskCache()) << "bit 15 clear keeps the mask cache";
  EXPECT_EQ((std::vector<uint32_t>{kFlagInvertMask}), actor.codes());

  media.SetFlag(kFlagMaskFollowsInvert, true);
  actor.notices.clear();
  media.SetInvertMask(false);
  EXPECT_FALSE(media.hasMaskCache());
  EXPECT_EQ((std::vector<uint32_t>{kFlagInvertMask, kNoticeMask}), actor.codes());
  // use_count 1 means only the test's own pointer is left after the record discarded its cache.
  EXPECT_EQ(1, cached.use_count()) << "the record let go of its reference; holders keep theirs";

  media.SetMaskMemberNumber(7);
  EXPECT_TRUE(media.flag(kFlagMaskMember));
  EXPECT_EQ(7, media.maskMemberNumber());
  // ClearMask clears the member flag that SetMaskMemberNumber set.
  media.ClearMask();
  EXPECT_FALSE(media.flag(kFlagMaskMember));
}

TEST(MemberMedia, StreamingChangeDropsTheCuePoints) {
  MemberMedia media(Plugin(), nullptr);
  // Refreshing with no list clears the stale bit, so the check after SetStreaming shows that it
  // set the bit again.
  media.RefreshCuePoints(nullptr);
  EXPECT_FALSE(media.state() & kStateCuesStale);
  media.SetStreaming(false);
  EXPECT_FALSE(media.flag(kFlagStreaming));
  EXPECT_TRUE(media.state() & kStateCuesStale);
}

TEST(MemberMedia, PlayerPoolLendsAndHandsOutTheSamePlayer) {
  MemberMedia media(Plugin(), nullptr);
  // GetAnyPlayer lends an idle player and leaves it idle. AcquirePlayer then takes that same
  // player into use, and a second AcquirePlayer has to build another.
  MoviePlayer* lent = media.GetAnyPlayer(true);
  ASSERT_NE(nullptr, lent);
  EXPECT_EQ(1u, media.idleCount());
  EXPECT_EQ(0u, media.inUseCount());
  EXPECT_EQ(lent, media.GetAnyPlayer(true)) << "lent again, not rebuilt";

  MoviePlayer* acquired = media.AcquirePlayer(true);
  EXPECT_EQ(lent, acquired);
  EXPECT_EQ(0u, media.idleCount());
  EXPECT_EQ(1u, media.inUseCount());
  MoviePlayer* second = media.AcquirePlayer(true);
  EXPECT_NE(acquired, second);

  MoviePlayer stranger(nullptr, {});
  EXPECT_EQ(modlet::kBadArgument, media.ReleasePlayer(&stranger));
  // While disposing, ReleasePlayer gives kOk even for a player the pool never had, and returns
  // nothing to the idle list.
  media.setState(kStateDisposing, true);
  EXPECT_EQ(modlet::kOk, media.ReleasePlayer(&stranger)) << "during disposal nothing is done";
  EXPECT_EQ(modlet::kOk, media.ReleasePlayer(second));
  EXPECT_EQ(0u, media.idleCount()) << "ignored while disposing";
  media.setState(kStateDisposing, false);

  EXPECT_EQ(modlet::kOk, media.ReleasePlayer(second));
  media.DisposeIdlePlayers();
  EXPECT_EQ(0u, media.idleCount());
  // DisposeIdlePlayers empties the idle list and marks players still in use with OwnCueList.
  EXPECT_TRUE(acquired->HasFlag(OwnCueList)) << "players in use are told their movie may be outdated";
  // Deleting a player in use takes it out of the pool's count.
  delete acquired;
  EXPECT_EQ(0u, media.inUseCount()) << "a destroyed player leaves the pool";
}

TEST(MemberMedia, DestroyingTheRecordDetachesPlayersInUse) {
  auto media = std::make_unique<MemberMedia>(Plugin(), nullptr);
  MoviePlayer* player = media->AcquirePlayer(true);
  ASSERT_NE(nullptr, player);
  // Destroying the record marks its player OwnCueList and cuts its link, so the player's cue list
  // is null and deleting it afterwards touches no freed record.
  media.reset();
  EXPECT_TRUE(player->HasFlag(OwnCueList));
  EXPECT_EQ(nullptr, player->GetPlayerCueList()) << "no owner to ask any more";
  delete player;  // must not reach the destroyed record
}

TEST(MemberMedia, MissingMovieGivesStateBitTwoAndAnEmptyMovie) {
  MemberMedia media(Plugin(), nullptr);
  // With no file to open, asking for the facts sets the open-failed bit, leaves the info bit clear
  // and gives zero tracks and zero duration.
  const MovieFacts& facts = media.facts();
  EXPECT_TRUE(media.state() & kStateOpenFailed);
  EXPECT_FALSE(media.state() & kStateInfoStale);
  EXPECT_EQ(0, facts.trackCount);
  EXPECT_EQ(0, facts.duration);
}

TEST(MemberMedia, FileNameChangeResetsTheMovieState) {
  MemberMedia media(Plugin(), nullptr);
  RecordingActor actor;
  media.AddActor(&actor);
  // Facts are read and a player is made first, so the file-name change has state and a pool to
  // reset.
  media.facts();
  media.GetAnyPlayer(true);
  media.SetFileName("/tmp/elsewhere.mov");
  EXPECT_EQ(0u, media.idleCount());
  // After the change the state holds exactly these three bits, and the idle player is gone.
  EXPECT_EQ(kStateInfoStale | kStateCuesStale | kStateFileNameSet, media.state());
  EXPECT_EQ("/tmp/elsewhere.mov", media.fileName());
  EXPECT_EQ((std::vector<uint32_t>{kNoticeFileName}), actor.codes());
}

}  // namespace

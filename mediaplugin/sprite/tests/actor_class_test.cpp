// The actor class as the host reaches it: both interfaces through the library's exports.
#include <gtest/gtest.h>

#include "frame/classes.h"
#include "sprite/tests/sprite_fixture.h"

namespace cinebox::testing {
namespace {

using SpriteActorClass = SpriteTest;

TEST_F(SpriteActorClass, HostMakesAnActorAndItsPlaybackInterface) {
  // The actor is made by class id through the library's exports, as a host would make it, and not
  // by constructing QuickTimeActor directly.
  auto* face = createInterface<modlet::Actor>(kClsidQuickTimeActor, modlet::kIidActor);
  ASSERT_NE(nullptr, face);
  modlet::SpriteCaps caps{};
  EXPECT_EQ(modlet::kOk, face->ops->getCaps(face, &caps));
  // These are the same bits GetCaps gives a sprite that is not direct to stage in
  // CapsFollowDirectToStageAndVisibility.
  EXPECT_EQ(0xFBu, caps.bits);
  modlet::HostValue out{};
  EXPECT_EQ(modlet::kNotReady, face->ops->getProp(face, Plugin().symbol(kSymMovierate), &out))
      << "no player yet";

  void* found = nullptr;
  // The playback interface is asked of the same object and released separately at the end.
  ASSERT_EQ(modlet::kOk, face->ops->queryInterface(face, &modlet::kIidSpritePlayback, &found));
  auto* playback = static_cast<modlet::SpritePlayback*>(found);
  EXPECT_EQ(modlet::kNotReady, playback->ops->getProp(playback, Plugin().symbol(kSymTrackCount), &out));
  EXPECT_EQ(modlet::kOutOfMemory, playback->ops->setActive(playback, 1));
  EXPECT_EQ(modlet::kBadArgument, playback->ops->setMovieFile(playback, "/no/such/file.mov"));
  // Preset values show whether getNaturalRect wrote anything.
  modlet::HostRect natural{1, 2, 3, 4};
  EXPECT_EQ(modlet::kOk, playback->ops->getNaturalRect(playback, &natural));
  EXPECT_EQ(1, natural.top) << "untouched without a player";

  owner.file = "bars.mov";
  auto* lent = new MoviePlayer(&owner, PlayerServices{nullptr, &destination, nullptr});
  // The player's address goes through notify as an integer, and from here on the actor holds it.
  face->ops->notify(face, kNoticePlayer, reinterpret_cast<uintptr_t>(lent));
  EXPECT_EQ(modlet::kOk, playback->ops->getProp(playback, Plugin().symbol(kSymTrackCount), &out));
  EXPECT_EQ(std::to_string(lent->GetTrackCount()), describe(out));
  std::uintptr_t bitmap = 0;
  const modlet::HostRect rect{0, 0, 30, 40};
  EXPECT_EQ(modlet::kOk, playback->ops->getImage(playback, &bitmap, &rect));
  ASSERT_NE(0u, bitmap);
  auto view = gdi::dibView(bitmap);
  ASSERT_TRUE(view);
  // Rect fields run top, left, bottom, right, so {0, 0, 30, 40} asks for 40 wide by 30 high.
  EXPECT_EQ(40, view->width);
  gdi::deleteObject(bitmap);

  // Both interfaces are released before the player's fate is checked; nothing went back to an
  // asset.
  playback->ops->release(playback);
  face->ops->release(face);
  EXPECT_EQ(std::vector<MoviePlayer*>{}, asset.returned);
  EXPECT_EQ(lent, owner.forgotten.back()) << "an actor without asset destroys its player";
}

}  // namespace
}  // namespace cinebox::testing

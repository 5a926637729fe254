// Direct playback control of a sprite: combined properties, play and stop, movie files, stills
// (against a golden PNG; QTML_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include "fixture_frames.h"
#include "movie_test_support.h"
#include "sprite/tests/sprite_fixture.h"

namespace cinebox::testing {
namespace {

using PlaybackInterface = SpriteTest;

TEST_F(PlaybackInterface, CombinedPropertiesAnswerHereOrAtTheMember) {
  makeActor();
  modlet::Symbol defaultRect = 0;
  // defaultRect has no constant in the symbol table, so its symbol is looked up by text, and the
  // actor answers it from the player's natural box.
  values()->ops->symbolOfText(values(), "defaultRect", &defaultRect);
  modlet::HostValue out{};
  EXPECT_EQ(modlet::kOk, actor->GetCombinedProp(defaultRect, &out));
  const qt::Rect box = player->GetNaturalBox();
  EXPECT_EQ("rect(0, 0, " + std::to_string(box.right) + ", " + std::to_string(box.bottom) + ")",
            describe(out));
  // Track count is also answered by the actor itself, from the player.
  EXPECT_EQ(modlet::kOk, actor->GetCombinedProp(sym(kSymTrackCount), &out));
  EXPECT_EQ(std::to_string(player->GetTrackCount()), describe(out));

  modlet::HostValue on = integer(1);
  // Loop is passed on to the member: the asset's memberSets and memberGets record each forwarded
  // set and get.
  EXPECT_EQ(modlet::kOk, actor->SetCombinedProp(sym(kSymLoop), &on));
  EXPECT_EQ(std::vector<modlet::Symbol>{sym(kSymLoop)}, asset.memberSets);
  EXPECT_EQ(modlet::kOk, actor->GetCombinedProp(sym(kSymLoop), &out));
  EXPECT_EQ(std::vector<modlet::Symbol>{sym(kSymLoop)}, asset.memberGets);
}

TEST_F(PlaybackInterface, TogglePlayBothWays) {
  makeActor();
  drawOffscreen();
  actor->TogglePlay();
  EXPECT_NE(0, player->GetPlayerRate());
  actor->TogglePlay();
  EXPECT_EQ(0, player->GetPlayerRate());
  actor->Step(3);
  // A fresh actor has no player, so SetActive fails, just as setActive does through the playback
  // interface.
  EXPECT_EQ(modlet::kOutOfMemory, QuickTimeActor(Plugin()).SetActive(true));
}

TEST_F(PlaybackInterface, MovieFilesOfTheSpritesOwn) {
  makeActor();
  qt::Movie* memberMovie = player->movie();
  // A missing file leaves the member's movie in the player and no file reference open.
  EXPECT_EQ(modlet::kBadArgument, actor->SetMovieFile("/no/such/movie.mov"));
  EXPECT_EQ(memberMovie, player->movie());
  EXPECT_EQ(0, actor->movieFileRef());

  EXPECT_EQ(modlet::kOk, actor->SetMovieFile(mediaPath("cues.mov").c_str()));
  const int16_t first = actor->movieFileRef();
  EXPECT_NE(0, first);
  // A successful file gives the actor a private player and marks it for update.
  EXPECT_EQ(kActorPrivatePlayer | kActorNeedsUpdate,
            actor->flags() & (kActorPrivatePlayer | kActorNeedsUpdate));
  EXPECT_EQ(modlet::kOk, actor->SetMovieFile(mediaPath("bars.mov").c_str()));
  // Opening a second file closes the first, so the new reference differs.
  EXPECT_NE(first, actor->movieFileRef()) << "the first file was closed";

  qt::Movie* own = player->movie();
  const std::string notAMovie = std::string(SPRITE_TEST_DATA) + "/not_a_movie.txt";
  // A readable file holding no movie fails after the earlier file is closed: the reference is 0
  // while the player keeps the movie from bars.mov.
  EXPECT_EQ(modlet::kBadArgument, actor->SetMovieFile(notAMovie.c_str()));
  EXPECT_EQ(own, player->movie()) << "the player keeps its movie";
  EXPECT_EQ(0, actor->movieFileRef()) << "the earlier file is closed";
}

TEST_F(PlaybackInterface, GetImageIsThePosterNotTheCurrentFrame) {
  makeActor();  // bars.mov: its frame number in its pixels
  qt::Movie* movie = player->movie();
  // Poster time and current time are set apart so the picture shows which one GetImage draws;
  // afterwards time and box must be as they were.
  movie->setPosterTime(1510);
  movie->setTime(600);
  const qt::Rect box = movie->box();
  std::vector<uint8_t> pixels;
  ASSERT_EQ(modlet::kOk, actor->GetImage({0, 0, 120, 160}, pixels));
  // {0, 0, 120, 160} is 160 wide by 120 high at 4 bytes a pixel, which is 76,800 bytes, read back
  // with a 640-byte row stride.
  ASSERT_EQ(160u * 120 * 4, pixels.size());
  EXPECT_EQ(45, qt::fixture::frameNumberOf(pixels.data(), 160 * 4, 160, 4));
  EXPECT_EQ(600, movie->time());
  EXPECT_EQ(box, movie->box());
}

TEST_F(PlaybackInterface, GetImageDrawsTheMovieIntoTheRectangle) {
  makeActor();
  std::vector<uint8_t> pixels;
  EXPECT_EQ(modlet::kOk, actor->GetImage({0, 0, 60, 80}, pixels));
  // 60 rows of 80 pixels at 4 bytes make 19,200 bytes, viewed as an 80 by 60 RGB32 image.
  ASSERT_EQ(80u * 60 * 4, pixels.size());
  const QImage still(pixels.data(), 80, 60, 80 * 4, QImage::Format_RGB32);
  EXPECT_EQ(0, qt::testing::compareWithGolden(still, "get_image_bars_80x60.png"));
  // Without a player GetImage fails and empties the output.
  EXPECT_EQ(modlet::kNotReady, QuickTimeActor(Plugin()).GetImage({0, 0, 60, 80}, pixels));
  EXPECT_TRUE(pixels.empty());
}

// A rectangle whose picture would take more memory than a surface may is refused as out of memory,
// at once, instead of taking gigabytes.
TEST_F(PlaybackInterface, GetImageRefusesRectanglesTooLargeForMemory) {
  makeActor();
  // 4 GB, and one row more than the 256 MB a surface may take.
  for (const modlet::HostRect& rect :
       {modlet::HostRect{0, 0, 32767, 32767}, modlet::HostRect{0, 0, 8193, 8192}}) {
    // At 8,192 columns and 4 bytes a pixel a row is 32,768 bytes, so 8,192 rows make 268,435,456
    // bytes and 8,193 rows pass the limit by one row.
    SCOPED_TRACE(::testing::Message() << rect.bottom << " x " << rect.right);
    // The buffer starts non-empty so the test sees the refusal clear it.
    std::vector<uint8_t> pixels(4);
    EXPECT_EQ(modlet::kOutOfMemory, actor->GetImage(rect, pixels));
    EXPECT_TRUE(pixels.empty());
  }
  std::vector<uint8_t> pixels;
  // After the refusals a normal rectangle still succeeds.
  EXPECT_EQ(modlet::kOk, actor->GetImage({0, 0, 60, 80}, pixels)) << "the actor still draws";
}

}  // namespace
}  // namespace cinebox::testing

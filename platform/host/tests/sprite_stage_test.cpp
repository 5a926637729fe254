// The demo host's stage, its graphics contexts and inks, the score clock and score files.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "host/modlet_host.h"
#include "host/sprite_score.h"
#include "host/sprite_stage.h"

namespace {

using host::ScoreCommand;

// Each start time is worked out from the frame number and rounded to the nearest millisecond:
// frame 29 at 30 frames a second is 966.67, which gives 967, and frame 12 at 24 frames a second is
// exactly 500.
TEST(SpriteScore, FrameTimesAreAbsoluteSoTheyNeverDrift) {
  EXPECT_EQ(0, host::frameStartMs(0, 30));
  EXPECT_EQ(33, host::frameStartMs(1, 30));
  EXPECT_EQ(967, host::frameStartMs(29, 30));
  EXPECT_EQ(100000, host::frameStartMs(3000, 30)) << "adding 33 ms per frame would give 99000";
  EXPECT_EQ(500, host::frameStartMs(12, 24));
}

TEST(SpriteScore, ReadsTheFourLineFormsAndStopsAtTheFirstBadLine) {
  // Lines starting with # and blank lines are skipped, and the \r of a CRLF ending does not reach
  // the value, so these six lines give four commands.
  std::istringstream text(
      "# rate doubles at frame 10\n"
      "10 sprite 1 set movierate 2.0\r\n"
      "\n"
      "12 sprite 2 get mediaBusy\n"
      "15 sprite 1 call TrackEnabled 1\n"
      "20 member set loop 1\n");
  const host::ScoreFile score = host::readScore(text);
  ASSERT_EQ("", score.error);
  ASSERT_EQ(4u, score.commands.size());
  const ScoreCommand& set = score.commands[0];
  EXPECT_EQ(10, set.frame);
  EXPECT_EQ(1, set.sprite);
  EXPECT_EQ(ScoreCommand::Verb::Set, set.verb);
  EXPECT_EQ("movierate", set.name);
  EXPECT_EQ(std::vector<std::string>{"2.0"}, set.args);
  EXPECT_EQ(ScoreCommand::Verb::Get, score.commands[1].verb);
  EXPECT_EQ((std::vector<std::string>{"1"}), score.commands[2].args);
  EXPECT_EQ(ScoreCommand::Target::Member, score.commands[3].target);
  // at(frame) gives only the commands of that frame: one at frame 12, none at frame 11.
  EXPECT_EQ(1u, score.at(12).size());
  EXPECT_TRUE(score.at(11).empty());

  const std::pair<const char*, const char*> bad[] = {
      {"x sprite 1 set a 1", "line 1: a frame number comes first"},
      {"1 sprite 0 set a 1", "line 1: a sprite number (from 1) follows \"sprite\""},
      {"1 cast set a 1", "line 1: \"sprite N\", \"member\" or \"mouse\" follows the frame"},
      {"1 member get loop", "line 1: \"set\", \"get\" or \"call\" expected, not \"get\""},
      {"1 sprite 1 set a", "line 1: \"set\" takes one value"},
      {"1 sprite 1 get a b", "line 1: \"get\" takes no value"},
  };
  for (auto [line, why] : bad) {
    std::istringstream one(line);
    EXPECT_EQ(why, host::readScore(one).error) << line;
  }
}

class SpriteStageTest : public testing::Test {
 protected:
  // A 4 x 2 picture, top-down: red, green, blue, white / the same again.
  std::uint32_t pixels[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  // Width 4, height -2 and 32 bits per pixel. As in a Windows BITMAPINFOHEADER, the negative
  // height marks top-down rows, so pixels[0] is the top-left red.
  gdi::BitmapInfoHeader header{40, 4, -2, 1, 32, gdi::kBiRgb, 0, 0, 0, 0, 0};
  host::ModletHost modletHost;
  // 16 x 8 pixels, the row width of 16 that at() assumes.
  host::SpriteStage stage{16, 8};

  // The description points at this fixture's own header and pixels; each caller releases the image
  // it gets.
  modlet::HostImage* image() {
    modlet::DrawDescription description{{modlet::kDrawDib, 0, reinterpret_cast<std::uintptr_t>(&header),
                                         reinterpret_cast<std::uintptr_t>(pixels), 0}};
    modlet::HostImage* out = nullptr;
    modlet::HostValues* values = modletHost.values();
    EXPECT_EQ(modlet::kOk, values->ops->imageOfDescription(values, &description, &out));
    return out;
  }
  static std::uint32_t at(const std::uint8_t* pixels, int x, int y) {
    std::uint32_t p;
    // 32 bits per pixel in rows of 16, so pixel (3, 1) starts at byte (1 * 16 + 3) * 4 = 76; the
    // mask drops the top byte.
    std::memcpy(&p, pixels + (y * 16 + x) * 4, 4);
    return p & 0xFFFFFF;
  }
};

TEST_F(SpriteStageTest, ContextsDescribeTheirKinds) {
  // Each of kinds 1 to 3 has a context that puts its kind in word 0 and a nonzero device context
  // in word 1. The offscreen context, kind 2, also gives its pixel buffer in word 3. Kind 4 has no
  // context.
  for (std::uintptr_t kind = 1; kind <= 3; ++kind) {
    modlet::HostDrawingDestination* context = stage.context(kind);
    modlet::DrawDescription description{};
    ASSERT_EQ(modlet::kOk, context->ops->nativeDescription(context, &description));
    EXPECT_EQ(kind, description.words[0]);
    EXPECT_NE(0u, description.words[1]) << "a device context";
  }
  modlet::DrawDescription dib{};
  stage.context(2)->ops->nativeDescription(stage.context(2), &dib);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(stage.offscreenPixels()), dib.words[3]);
  EXPECT_EQ(nullptr, stage.context(4));
}

TEST_F(SpriteStageTest, InkCopyAndBackgroundTransparent) {
  modlet::HostImage* picture = image();
  stage.fillOffscreen(gdi::rgb(0, 0, 0));
  modlet::HostDrawingDestination* offscreen = stage.context(2);
  // The rectangles read top, left, bottom, right, as the window test's pixels show, so both cover
  // the whole 4 x 2 picture.
  const modlet::HostRect source{0, 0, 2, 4}, destination{0, 0, 2, 4};
  // With these parameters the background-transparent ink leaves the white pixel at (3, 0)
  // unwritten, while kInkCopy writes it.
  const std::uint32_t whiteIsBackground[2] = {0, 0x01FFFFFF};
  offscreen->ops->draw(offscreen, &source, picture, &destination, host::kInkCopy, whiteIsBackground, 0);
  EXPECT_EQ(0xFF0000u, at(stage.offscreenPixels(), 0, 0));
  EXPECT_EQ(0xFFFFFFu, at(stage.offscreenPixels(), 3, 1));

  stage.fillOffscreen(gdi::rgb(0, 0, 0));
  offscreen->ops->draw(offscreen, &source, picture, &destination, host::kInkBackgroundTransparent,
                       whiteIsBackground, 0);
  EXPECT_EQ(0x0000FFu, at(stage.offscreenPixels(), 2, 0));
  EXPECT_EQ(0u, at(stage.offscreenPixels(), 3, 0)) << "white was skipped";

  stage.fillOffscreen(gdi::rgb(0, 0, 0));
  // Ink 8 is neither of the named inks, and it draws like a copy.
  offscreen->ops->draw(offscreen, &source, picture, &destination, 8, whiteIsBackground, 0);
  EXPECT_EQ(0xFFFFFFu, at(stage.offscreenPixels(), 3, 0)) << "other inks copy";
  picture->ops->release(reinterpret_cast<modlet::Object*>(picture));
}

TEST_F(SpriteStageTest, WindowContextHonoursItsOriginAndTheOffscreenStageCopiesOver) {
  modlet::HostImage* picture = image();
  stage.fillOffscreen(gdi::rgb(0, 0, 0xFF));
  stage.copyOffscreenToWindow();
  EXPECT_EQ(0x0000FFu, at(stage.windowPixels().data(), 5, 5)) << "blue: the first byte";
  stage.setWindowOrigin(10, 20);
  modlet::HostDrawingDestination* window = stage.context(1);
  // With the origin at (10, 20), a destination at left 10, top 20 lands on window pixel (0, 0).
  const modlet::HostRect source{0, 0, 2, 4}, destination{20, 10, 22, 14};
  window->ops->draw(window, &source, picture, &destination, host::kInkCopy, nullptr, 0);
  EXPECT_EQ(0xFF0000u, at(stage.windowPixels().data(), 0, 0));
  EXPECT_EQ(0x00FF00u, at(stage.windowPixels().data(), 1, 0));
  picture->ops->release(reinterpret_cast<modlet::Object*>(picture));
}

TEST(SpriteSite, CallbackCountsAndAnswersTheSpriteNumber) {
  host::SpriteSite site(3);
  modlet::HostSpriteCallback* callback = site.callback();
  // One reference is taken here and one by queryInterface below; both are given back before the
  // count is checked.
  callback->ops->addRef(callback);
  void* face = nullptr;
  ASSERT_EQ(modlet::kOk, callback->ops->queryInterface(callback, &modlet::kIidHostSpriteNumber, &face));
  auto* number = static_cast<modlet::HostSpriteNumber*>(face);
  std::int32_t n = 0;
  number->ops->spriteNumber(number, &n);
  EXPECT_EQ(3, n);
  number->ops->release(number);
  // The site does not offer the lists interface, so the query answers kNoSuchInterface.
  EXPECT_EQ(modlet::kNoSuchInterface, callback->ops->queryInterface(callback, &modlet::kIidHostLists, &face));
  callback->ops->redraw(callback);
  callback->ops->stateChanged(callback);
  callback->ops->redraw(callback);
  // A report through the change target is counted apart from the callback's redraws and state
  // changes.
  modlet::SpriteChangeRecord record{{}, 1};
  site.changeTarget()->ops->report(site.changeTarget(), &record);
  EXPECT_EQ(2, site.redraws());
  EXPECT_EQ(1, site.stateChanges());
  EXPECT_EQ(1, site.changeReports());
  callback->ops->release(callback);
  EXPECT_EQ(0, site.references());
}

}  // namespace

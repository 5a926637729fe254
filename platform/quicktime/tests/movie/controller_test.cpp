// The controller model: actions through the filter, the bar, and editing that survives a save.
#include <gtest/gtest.h>
#include <scratch_files.h>

#include <filesystem>

#include "../../tools/fixture_frames.h"
#include "movie_test_support.h"
#include "quicktime/movie_controller.h"
#include "quicktime/movie_writer.h"

namespace qt {
namespace {

// Action parameters carry integers such as rates, volumes and step counts in the pointer itself.
void* asParameter(intptr_t value) {
  return reinterpret_cast<void*>(value);
}

TEST(QtController, FilterSeesActionsFirstWithItsRefCon) {
  auto movie = testing::openTestMovie("bars.mov");
  ASSERT_TRUE(movie);
  MovieController controller(*movie, Rect{0, 0, 136, 160});
  std::vector<std::pair<int16_t, long>> seen;
  bool letRatesThrough = false;
  controller.setActionFilter(
      [&](MovieController&, int16_t action, void*, long refCon) {
        seen.emplace_back(action, refCon);
        // Returning true keeps the action from the controller, so the first play and preroll leave
        // the rate at 0.
        return (action == kActionPlay || action == kActionPrerollAndPlay) && !letRatesThrough;
      },
      42);
  controller.doAction(kActionPlay, asParameter(kFixed1));
  controller.doAction(kActionPrerollAndPlay, asParameter(kFixed1));
  EXPECT_EQ(movie->rate(), 0);  // the filter took both
  letRatesThrough = true;
  controller.doAction(kActionPrerollAndPlay, asParameter(2 * kFixed1));
  EXPECT_EQ(movie->rate(), 2 * kFixed1);
  controller.doAction(kActionSetVolume, asParameter(128));
  int16_t volume = 0;
  controller.doAction(kActionGetVolume, &volume);
  EXPECT_EQ(volume, 128);
  // The filter sees every action, including those it lets through: the two blocked rate actions,
  // the later preroll, and the set and get volume.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], (std::pair<int16_t, long>{kActionPlay, 42}));
  EXPECT_EQ(seen[4].first, kActionGetVolume);
}

TEST(QtController, GoToTimeAndStepLandOnFrames) {
  auto movie = testing::openTestMovie("bars.mov");
  MovieController controller(*movie, Rect{0, 0, 136, 160});
  // 30 in a time scale of 60; the controller reads it back below in milliseconds.
  TimeRecord record{30, 60, &movie->timeBase()};  // half a second
  controller.doAction(kActionGoToTime, &record);
  TimeScale scale = 0;
  EXPECT_EQ(controller.currentTime(scale), 500);
  EXPECT_EQ(scale, 1000);
  // 500 ms is frame 15; three steps land on frame 18 at 600 ms, and one step back on frame 17,
  // whose 566.67 ms is reported as 566.
  controller.doAction(kActionStep, asParameter(3));
  EXPECT_EQ(controller.currentTime(scale), 600);  // 15 + 3 frames of 1/30 s
  controller.doAction(kActionStep, asParameter(-1));
  EXPECT_EQ(controller.currentTime(scale), 566);
}

TEST(QtController, BarSitsBelowTheMovieAndInfoFlagsNameInteractiveTracks) {
  auto movie = testing::openTestMovie("bars.mov");
  MovieController controller(*movie, Rect{10, 20, 146, 180});
  // Rects are top, left, bottom, right: the movie keeps rows 10 to 130 and the bar takes rows 130
  // to 146 of the controller's rectangle.
  EXPECT_EQ(movie->box(), (Rect{10, 20, 130, 180}));
  testing::PixelBuffer pixels(200, 150);
  controller.setPort(pixels.target());
  controller.activate(true);
  ASSERT_TRUE(controller.draw());
  QImage image = pixels.image();
  // Masking drops the alpha byte; (100, 140) lies inside the bar's rows.
  EXPECT_EQ(image.pixel(100, 140) & 0xFFFFFF, 0xC0C0C0u);  // the bar
  EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0u);             // outside the controller
  EXPECT_EQ(controller.info(), 0u);
  // Changing the second track's media type to sprt is enough for info to report an interactive
  // track.
  movie->description().tracks[1].mediaType = fourCharCode("sprt");
  EXPECT_EQ(controller.info(), kInfoHasInteractiveTrack);
}

TEST(QtController, CutThenSaveThenReopenKeepsTheFramesEitherSide) {
  const std::string path = testmain::scratch("cut.mov").string();
  std::filesystem::copy_file(testing::mediaPath("bars.mov"), path);
  {
    auto movie = Movie::openFile(path);
    ASSERT_TRUE(movie);
    MovieController controller(*movie, movie->box());
    controller.enableEditing(true);
    // Start 1000 and duration 1000, in a movie of 3000 units where a frame lasts about 33 units.
    movie->setSelection(1000, 1000);  // frames 30 to 59
    auto removed = controller.cut();
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->duration(), 1000);
    EXPECT_EQ(movie->duration(), 2000);
    ASSERT_EQ(updateMovieResource(path, movie->description()), kNoErr);
  }
  auto reopened = Movie::openFile(path);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->duration(), 2000);
  Rect box = reopened->box();
  // After the cut, 990 still shows frame 29, 1000 shows the first kept frame 60, and 1960 maps to
  // 2960 in the old movie, frame 88.
  for (auto [time, frame] : {std::pair{990, 29}, {1000, 60}, {1960, 88}}) {
    testing::PixelBuffer pixels(rectWidth(box), rectHeight(box));
    reopened->setTarget(pixels.target());
    reopened->setTime(time);
    ASSERT_TRUE(reopened->draw());
    QImage image = pixels.image();
    EXPECT_EQ(fixture::frameNumberOf(image.constBits(), int(image.bytesPerLine()), image.width(), 4), frame)
        << time;
  }
}

}  // namespace
}  // namespace qt

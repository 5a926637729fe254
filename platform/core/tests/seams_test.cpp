#include <gtest/gtest.h>

#include <cstdlib>

#include "core/beep.h"
#include "core/clock.h"
#include "core/power.h"
#include "core/program_folder.h"
#include "core/random.h"

namespace core {
namespace {

using namespace std::chrono_literals;

TEST(ProgramFolder, IsTheExecutablesFolderUnlessOverridden) {
  unsetenv("ORABEL_PROGRAM_DIR");
  EXPECT_EQ(programFolder(), programExecutable().parent_path());
  EXPECT_EQ(programExecutable().filename(), "platform_core_tests");

  struct Case {
    const char* env;
    const char* folder;
  } cases[] = {{"/opt/orabel", "/opt/orabel"}, {"/opt/orabel/", "/opt/orabel"}, {"/", "/"}};
  for (const auto& c : cases) {
    setenv("ORABEL_PROGRAM_DIR", c.env, 1);
    EXPECT_EQ(programFolder(), c.folder);
  }
  unsetenv("ORABEL_PROGRAM_DIR");
}

TEST(Seams, FakesReplaceAndRestoreTheRealOnes) {
  FakeClock fakeClock(std::chrono::system_clock::from_time_t(86400 * 3 + 3600));
  Clock* previousClock = setClock(&fakeClock);
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_DOUBLE_EQ(clock().secondsSinceMidnight(), 3600.0);
  clock().steady();
  fakeClock.advance(1500ms);
  EXPECT_DOUBLE_EQ(clock().secondsSinceMidnight(), 3601.5);
  EXPECT_EQ(clock().steady(), 1500ms);
  setClock(previousClock);
  EXPECT_NE(&clock(), &fakeClock);

  FakeRandom fakeRandom{0.25, 0.75};
  RandomSource* previousRandom = setRandom(&fakeRandom);
  EXPECT_EQ(random().next(), 0.25);
  EXPECT_EQ(random().next(), 0.75);
  EXPECT_EQ(random().next(), 0.0);
  setRandom(previousRandom);
  for (int i = 0; i < 1000; ++i) {
    double r = random().next();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }

  FakeBeeper fakeBeeper;
  Beeper* previousBeeper = setBeeper(&fakeBeeper);
  beeper().beep(200, 30);
  EXPECT_EQ(fakeBeeper.tones, (std::vector<FakeBeeper::Tone>{{200, 30}}));
  setBeeper(previousBeeper);
}

TEST(Seams, SystemBeeperPlaysThroughTheInstalledOutput) {
  std::vector<std::pair<uint32_t, uint32_t>> played;
  setBeepOutput([&](uint32_t hz, uint32_t ms) { played.emplace_back(hz, ms); });
  SystemBeeper().beep(1000, 120);
  setBeepOutput({});
  SystemBeeper().beep(1000, 1);  // no output: only keeps the time
  EXPECT_EQ(played, (std::vector<std::pair<uint32_t, uint32_t>>{{1000, 120}}));
}

TEST(Seams, RealPowerOffIsRefusedOnCi) {
  setenv("CI", "true", 1);
  for (auto action : {ShutdownAction::LogOff, ShutdownAction::Reboot, ShutdownAction::PowerOff,
                      ShutdownAction::ForcedPowerOff})
    EXPECT_FALSE(SystemPower().shutdown(action));

  FakePower fake;
  PowerControl* previous = setPower(&fake);
  EXPECT_TRUE(power().shutdown(ShutdownAction::PowerOff));
  EXPECT_EQ(fake.requests, std::vector<ShutdownAction>{ShutdownAction::PowerOff});
  setPower(previous);
}

}  // namespace
}  // namespace core

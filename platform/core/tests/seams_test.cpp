/*
 * Checks the replaceable seams for the program folder, clock, random source, beeper and power
 * control. Each setter returns the one it replaced, so a test can put that one back afterwards. A
 * fake put in this way answers every call made through clock(), random(), beeper() or power()
 * until it is replaced. The real power seam must refuse to act while tests run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/beep.h"
#include "core/clock.h"
#include "core/power.h"
#include "core/program_folder.h"
#include "core/random.h"

namespace core {
namespace {

using namespace std::chrono_literals;

// With the variable unset the folder comes from the executable. When it is set, its value wins,
// without a trailing slash except for the root itself.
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
  // The fake starts three days and one hour after the epoch. With TZ set to UTC and applied by
  // tzset, that is 3600 seconds after midnight.
  FakeClock fakeClock(std::chrono::system_clock::from_time_t(86400 * 3 + 3600));
  Clock* previousClock = setClock(&fakeClock);
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_DOUBLE_EQ(clock().secondsSinceMidnight(), 3600.0);
  // A reading does not move the fake's time; only advance does, so steady() reads 1500ms once the
  // fake has been advanced.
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
  // After its queued values are used up, the fake answers 0.0.
  EXPECT_EQ(random().next(), 0.0);
  setRandom(previousRandom);
  // The real source put back gives values in [0, 1).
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
  // Only the beep made while the output was installed reaches it.
  EXPECT_EQ(played, (std::vector<std::pair<uint32_t, uint32_t>>{{1000, 120}}));
}

TEST(Seams, RealPowerOffIsRefusedOnCiAndInTests) {
  // A stand-in systemctl first on the PATH tells whether the real seam would have run it.
  const std::string scratch = std::getenv("ORABEL_TEST_SCRATCH");
  const std::string bin = scratch + "/bin", marker = scratch + "/ran";
  std::filesystem::create_directories(bin);
  {
    std::ofstream script(bin + "/systemctl");
    script << "#!/bin/sh\n/bin/touch '" << marker << "'\n";
  }
  std::filesystem::permissions(bin + "/systemctl", std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH");
  setenv("PATH", bin.c_str(), 1);

  unsetenv("CI");  // the test's own scratch folder alone must hold it back
  for (auto action : {ShutdownAction::LogOff, ShutdownAction::Reboot, ShutdownAction::PowerOff,
                      ShutdownAction::ForcedPowerOff})
    EXPECT_FALSE(SystemPower().shutdown(action));
  unsetenv("ORABEL_TEST_SCRATCH");
  setenv("CI", "true", 1);  // and $CI alone
  EXPECT_FALSE(SystemPower().shutdown(ShutdownAction::PowerOff));
  setenv("ORABEL_TEST_SCRATCH", scratch.c_str(), 1);
  setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(std::filesystem::exists(marker));

  FakePower fake;
  PowerControl* previous = setPower(&fake);
  // The fake records each request and reports success.
  EXPECT_TRUE(power().shutdown(ShutdownAction::PowerOff));
  EXPECT_EQ(fake.requests, std::vector<ShutdownAction>{ShutdownAction::PowerOff});
  setPower(previous);
}

}  // namespace
}  // namespace core

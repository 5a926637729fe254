/*
 * Checks how the QTML layer starts up and shuts down: gestalt answers driven by environment
 * variables or by StartupSettings, nested initialize/terminate and enter/exit counts, the
 * access-key table, and a nesting mutex. TearDown terminates and clears the settings after each
 * test, so the next test starts from the environment.
 */
#include <gtest/gtest.h>

#include "quicktime/memory.h"
#include "quicktime/qtml.h"
#include "scoped_environment.h"

namespace {

struct QtCoreStartup : testing::Test {
  void TearDown() override {
    qt::terminateQTML();
    qt::setStartupSettings(std::nullopt);
  }
};

TEST_F(QtCoreStartup, GestaltFollowsTheEnvironment) {
  struct Row {
    const char* qtimSetting;
    const char* vr;
    const char* initFail;
    qt::OSErr initResult, qtimResult;
    long qtim;
    qt::OSErr vrResult;
  };
  // clang-format off
  const Row rows[] = {
    {"",           "",  "",  qt::kNoErr,          qt::kNoErr,     0x04038000, qt::kNoErr},
    {"0x02500000", "",  "",  qt::kNoErr,          qt::kNoErr,     0x02500000, qt::kNoErr},
    {"0x03000000", "0", "",  qt::kNoErr,          qt::kNoErr,     0x03000000, qt::kGestaltUndefSelectorErr},
    {"none",       "",  "",  qt::kQtmlDllLoadErr, qt::kQtmlUninitErr, 0,      qt::kQtmlUninitErr},
    {"",           "",  "1", qt::kQtmlDllLoadErr, qt::kQtmlUninitErr, 0,      qt::kQtmlUninitErr},
  };
  // clang-format on
  for (const Row& row : rows) {
    // Declared inside the loop so each row sets its own variables before initializeQTML reads
    // them.
    ScopedEnvironment qtim("QTML_QTIM_GESTALT", row.qtimSetting), vr("QTML_QTVR_PRESENT", row.vr),
        fail("QTML_INIT_FAIL", row.initFail);
    EXPECT_EQ(row.initResult, qt::initializeQTML(0)) << row.qtimSetting;
    long answer = 0;
    EXPECT_EQ(row.qtimResult, qt::gestalt(qt::kGestaltQuickTime, &answer)) << row.qtimSetting;
    // When gestalt fails, answer keeps its starting 0.
    EXPECT_EQ(row.qtim, answer);
    EXPECT_EQ(row.vrResult, qt::gestalt(qt::kGestaltQuickTimeVR, &answer)) << row.qtimSetting;
    // Ends the row's start so the next initializeQTML reads the next row's environment.
    qt::terminateQTML();
  }
}

TEST_F(QtCoreStartup, TheSeamReplacesTheEnvironment) {
  ScopedEnvironment qtim("QTML_QTIM_GESTALT", "0x02500000");
  qt::StartupSettings settings;
  settings.quickTimeVRPresent = false;
  settings.enterMoviesFails = true;
  qt::setStartupSettings(settings);
  ASSERT_EQ(qt::kNoErr, qt::initializeQTML(0));
  long answer = 0;
  EXPECT_EQ(qt::kNoErr, qt::gestalt(qt::kGestaltQuickTime, &answer));
  // The settings win over the environment's 0x02500000, giving the default answer.
  EXPECT_EQ(0x04038000, answer);
  EXPECT_EQ(qt::kGestaltUndefSelectorErr, qt::gestalt(qt::kGestaltQuickTimeVR, &answer));
  EXPECT_NE(qt::kNoErr, qt::enterMovies());
  EXPECT_FALSE(qt::moviesEntered());

  qt::terminateQTML();
  settings.enterMoviesFails = false;
  qt::setStartupSettings(settings);
  // enterMovies needs an initialized QTML and reports kQtmlUninitErr without one.
  EXPECT_EQ(qt::kQtmlUninitErr, qt::enterMovies()) << "before the media layer";
  ASSERT_EQ(qt::kNoErr, qt::initializeQTML(0));
  EXPECT_EQ(qt::kNoErr, qt::enterMovies());
  EXPECT_TRUE(qt::moviesEntered());
  qt::exitMovies();
  EXPECT_FALSE(qt::moviesEntered());
}

TEST_F(QtCoreStartup, EachStartIsEndedByItsOwnTerminate) {
  const unsigned char category[] = "\x05Media";
  const qt::Handle key = qt::newHandle(3);
  ASSERT_EQ(qt::kNoErr, qt::initializeQTML(0));  // the media side
  ASSERT_EQ(qt::kNoErr, qt::enterMovies());
  ASSERT_EQ(qt::kNoErr, qt::initializeQTML(0));  // the sound engine
  ASSERT_EQ(qt::kNoErr, qt::enterMovies());
  qt::exitMovies();
  // Two starts need two terminates: after one, the state stays up.
  qt::terminateQTML();  // the sound engine is done
  EXPECT_TRUE(qt::qtmlInitialized());
  EXPECT_TRUE(qt::moviesEntered());
  EXPECT_EQ(qt::kNoErr, qt::qtRegisterAccessKey(category, 0, key)) << "the media side still has QuickTime";
  EXPECT_EQ(qt::kNoErr, qt::qtUnregisterAccessKey(category, 0, key));
  qt::exitMovies();
  qt::terminateQTML();
  EXPECT_FALSE(qt::qtmlInitialized());
  EXPECT_FALSE(qt::moviesEntered());
  // After the count reaches zero an extra terminate is ignored, and a fresh start works.
  qt::terminateQTML();  // one too many changes nothing
  ASSERT_EQ(qt::kNoErr, qt::initializeQTML(0));
  EXPECT_TRUE(qt::qtmlInitialized());
  qt::disposeHandle(key);
}

TEST_F(QtCoreStartup, AccessKeysFormOneProcessTable) {
  const unsigned char category[] = "\x05Media";
  const qt::Handle key = qt::newHandle(3);
  // The length-prefixed category and these three handle bytes become the entry {"Media", "abc"}.
  std::copy_n("abc", 3, *key);
  EXPECT_EQ(qt::kQtmlUninitErr, qt::qtRegisterAccessKey(category, 0, key));
  ASSERT_EQ(qt::kNoErr, qt::initializeQTML(0));
  const std::size_t before = qt::registeredAccessKeys().size();
  EXPECT_EQ(qt::kNoErr, qt::qtRegisterAccessKey(category, 0, key));
  // Registering the same key twice adds one entry.
  EXPECT_EQ(qt::kNoErr, qt::qtRegisterAccessKey(category, 0, key));
  ASSERT_EQ(before + 1, qt::registeredAccessKeys().size());
  EXPECT_EQ((qt::AccessKey{"Media", "abc"}), qt::registeredAccessKeys().back());
  EXPECT_EQ(qt::kNoErr, qt::qtUnregisterAccessKey(category, 0, key));
  // A key that is no longer registered cannot be removed again.
  EXPECT_EQ(qt::kParamErr, qt::qtUnregisterAccessKey(category, 0, key));
  EXPECT_EQ(qt::kParamErr, qt::qtRegisterAccessKey(category, 0, nullptr));
  EXPECT_EQ(before, qt::registeredAccessKeys().size());
  qt::disposeHandle(key);
}

TEST_F(QtCoreStartup, TheMutexNestsOnOneThread) {
  qt::QTMLMutex mutex = qt::qtmlCreateMutex();
  // The same thread grabs twice without blocking, then returns once per grab before destroying the
  // mutex.
  qt::qtmlGrabMutex(mutex);
  qt::qtmlGrabMutex(mutex);
  qt::qtmlReturnMutex(mutex);
  qt::qtmlReturnMutex(mutex);
  qt::qtmlDestroyMutex(mutex);
}

}  // namespace

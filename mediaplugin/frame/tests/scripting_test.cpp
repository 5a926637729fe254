/*
 * Tests the QuicktimeSupport scripting object through the host's call interface. SetUp creates the
 * object, and each test sends numbered method calls whose arguments and result are host values.
 * The result is read back as text through the host. The methods report the QuickTime version, tell
 * whether streaming can be used and switch it, and register or unregister access keys in
 * QuickTime's table. Several of them start QuickTime on first use, so the tests reset library
 * state and stop QuickTime between cases to see each start.
 */
#include <host/modlet_sound_engine.h>
#include <quicktime/qtml.h>
#include <scratch_files.h>

#include <cstdlib>

#include "frame/classes.h"
#include "frame/tests/cinebox_host_fixture.h"

namespace {

using namespace cinebox;
using cineboxtest::CineboxHost;

// Method numbers as passed in the call record. 7, one past kIsStreaming, serves as an unknown
// method.
enum : std::int32_t { kNew, kVersion, kRegister, kUnregister, kCanStream, kUseStream, kIsStreaming };

struct CineboxScripting : CineboxHost {
  modlet::Scripting* scripting = nullptr;
  // Taken from the host when the fixture is built, before SetUp, so every call and helper uses the
  // same value interface.
  modlet::HostValues* values = host.values();

  void SetUp() override {
    CineboxHost::SetUp();
    scripting = createInterface<modlet::Scripting>(kClsidQuicktimeSupportObject, modlet::kIidScripting);
  }
  void TearDown() override {
    // Released before the fixture's TearDown shuts the plug-in down.
    scripting->ops->release(scripting);
    CineboxHost::TearDown();
  }
  // Calls the method with these arguments; the result as text ("void" when none was written).
  std::string call(std::int32_t method, std::vector<modlet::HostValue> args = {},
                   modlet::Result* result = nullptr) {
    // The result slot starts empty. If the method writes nothing, it is described as "void".
    modlet::ScriptCall record{method, {}, std::int32_t(args.size()), args.data()};
    const modlet::Result r = scripting->ops->call(scripting, &record);
    if (result) *result = r;
    const std::string text = host::describeValue(values, record.result);
    // The result and every argument are released here, so a test that keeps no value ends with
    // host.liveValues() at 0.
    values->ops->releaseValue(values, &record.result);
    for (modlet::HostValue& arg : args) values->ops->releaseValue(values, &arg);
    return text;
  }
  modlet::HostValue text(const std::string& t) {
    modlet::HostValue v;
    values->ops->fromText(values, t.c_str(), &v);
    return v;
  }
  modlet::HostValue integer(std::int32_t i) {
    modlet::HostValue v;
    values->ops->fromInteger(values, i, &v);
    return v;
  }
};

TEST_F(CineboxScripting, QuickTimeVersionFallsBackToWhatTheHostSays) {
  struct Row {
    std::optional<std::uint32_t> gestalt;
    std::optional<std::int32_t> present;
    const char* expected;
  };
  // clang-format off
  const Row rows[] = {
    {0x04038000,   std::nullopt, "4.03"},
    {0x02500000,   1,            "2.12"},
    {0x02500000,   0,            "0.0"},
    {0x02500000,   std::nullopt, "0.0"},
    {std::nullopt, 1,            "2.12"},
  };
  // clang-format on
  for (const Row& row : rows) {
    // Each row starts again with no library state and QuickTime stopped, so the version is worked
    // out afresh.
    ResetLibraryStateForTests();
    qt::terminateQTML();
    qt::StartupSettings settings;
    settings.quickTimeGestalt = row.gestalt;
    useQuickTime(settings);
    // When the gestalt alone gives no usable version, the host's answer to "the quicktimePresent"
    // decides. An answer of 1 gives "2.12"; 0 or no answer gives "0.0".
    if (row.present) host.setEvaluation("the quicktimePresent", {*row.present, ""});
    EXPECT_EQ(row.expected, call(kVersion)) << row.expected;
    // Sets the evaluation back to one that fails, so the next row starts without an answer.
    host.setEvaluation("the quicktimePresent", {std::nullopt, "not a number"});
  }
  EXPECT_EQ(0u, host.liveValues());
}

TEST_F(CineboxScripting, StreamingIsOnlyForQuickTimeFourAndLater) {
  EXPECT_EQ("0", call(kCanStream)) << "no version is known before QuickTime was started";
  useQuickTimeVersion(0x03000000);
  // Asking for the version starts QuickTime, which the streaming methods depend on here.
  call(kVersion);
  modlet::Result r = -1;
  call(kUseStream, {integer(1)}, &r);
  EXPECT_EQ(modlet::kOk, r);
  // Under version 3, kUseStream still returns kOk, but the flag is not changed.
  EXPECT_EQ("0", call(kIsStreaming)) << "QuickTime 3 keeps the flag as it was";

  ResetLibraryStateForTests();
  qt::terminateQTML();
  useQuickTimeVersion(0x04000000);
  call(kVersion);
  EXPECT_EQ("1", call(kCanStream));
  call(kUseStream, {integer(1)});
  EXPECT_EQ("1", call(kIsStreaming));
  // A text argument gives kWrongValueType; a missing one gives kWrongArgumentCountOne.
  call(kUseStream, {text("yes")}, &r);
  EXPECT_EQ(modlet::kWrongValueType, r);
  call(kUseStream, {}, &r);
  EXPECT_EQ(modlet::kWrongArgumentCountOne, r);
  call(kUseStream, {integer(0)});
  EXPECT_EQ("0", call(kIsStreaming));
}

TEST_F(CineboxScripting, AccessKeysReachQuickTimesTable) {
  modlet::Result r = -1;
  call(kRegister, {text("Media")}, &r);
  EXPECT_EQ(modlet::kWrongArgumentCount, r);
  // The argument count is checked before QuickTime is started.
  EXPECT_EQ(kQuickTimeNotTried, Plugin().quickTimeState()) << "a wrong count starts nothing";

  const std::string longCategory(300, 'c');
  const std::size_t before = qt::registeredAccessKeys().size();
  call(kRegister, {text(longCategory), text("secret")}, &r);
  ASSERT_EQ(modlet::kOk, r);
  ASSERT_EQ(before + 1, qt::registeredAccessKeys().size());
  // The category is cut to 255 characters before it reaches QuickTime.
  EXPECT_EQ((qt::AccessKey{std::string(255, 'c'), "secret"}), qt::registeredAccessKeys().back());
  call(kRegister, {text("Media"), text("")}, &r);
  EXPECT_EQ(modlet::kOk, r) << "an empty key is a handle of length 0";
  call(kUnregister, {text(longCategory), text("secret")}, &r);
  EXPECT_EQ(modlet::kOk, r);
  call(kUnregister, {text("never"), text("registered")}, &r);
  EXPECT_EQ(modlet::kOk, r) << "QuickTime's answer to an unregistration is not passed on";
  call(kRegister, {integer(1), text("k")}, &r);
  EXPECT_EQ(modlet::kWrongValueType, r);
  // Removes the empty key registered above, so the table ends at its starting size.
  call(kUnregister, {text("Media"), text("")});
  EXPECT_EQ(before, qt::registeredAccessKeys().size());
}

TEST_F(CineboxScripting, TheSoundEngineEndsOnlyItsOwnStartOfQuickTime) {
  const std::string sink = testmain::scratch("engine.wav");
  // Set before the engine is created so that the mixer writes to the scratch file.
  setenv("AUDIO_SINK_FILE", sink.c_str(), 1);  // the mixer plays into a file, not a sound card
  modlet::Result r = -1;
  call(kRegister, {text("Media"), text("first")}, &r);  // the media side starts QuickTime
  ASSERT_EQ(modlet::kOk, r);
  auto* engine = createInterface<modlet::SoundEngine>(kClsidMixEngine, modlet::kIidSoundEngine);
  ASSERT_NE(nullptr, engine);
  ASSERT_EQ(modlet::kOk, engine->ops->open(engine, nullptr));
  // Closing the only mixer must not stop QuickTime, because the scripting side started it.
  EXPECT_EQ(modlet::kOk, engine->ops->close(engine));  // the last mixer goes
  engine->ops->release(engine);
  call(kRegister, {text("Media"), text("second")}, &r);
  EXPECT_EQ(modlet::kOk, r) << "QuickTime still runs for the media side";
  call(kUnregister, {text("Media"), text("first")});
  call(kUnregister, {text("Media"), text("second")});
  unsetenv("AUDIO_SINK_FILE");
}

TEST_F(CineboxScripting, WithoutQuickTimeAccessKeysAreNotReady) {
  // This version is too old for QuickTime to start, so registering a key gives kNotReady.
  useQuickTimeVersion(0x02500000);
  modlet::Result r = 0;
  call(kRegister, {text("Media"), text("k")}, &r);
  EXPECT_EQ(modlet::kNotReady, r);
}

TEST_F(CineboxScripting, NewAndUnknownMethodsDoNothing) {
  modlet::Result r = -1;
  EXPECT_EQ("void", call(kNew, {}, &r));
  EXPECT_EQ(modlet::kOk, r);
  EXPECT_EQ("void", call(7, {}, &r));
  EXPECT_EQ(modlet::kOk, r);
  // Without the host's value interface nothing can be written, and the result stays empty.
  host.withhold(modlet::kIidHostValues);
  EXPECT_EQ("void", call(kVersion)) << "without host values nothing is written";
}

}  // namespace

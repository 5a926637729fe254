/*
 * Tests the settings value helpers and the SettingsFile store: how switch and number text is read,
 * where the file lives, how reads and writes behave, and how many file accesses batches, start-up
 * and shutdown cost. Access counts come from profile::fileAccesses(), compared as differences
 * between snapshots taken around each step. The last test uses the StartupTest fixture to write a
 * settings file, start the main window and read the result back.
 */
#include "shell/settings_file.h"

#include <gtest/gtest.h>
#include <profile/private_profile.h>
#include <qt_scratch_files.h>

#include "startup_fixture.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <limits>

namespace {

// Only the exact text "True" switches on; other case, a leading blank, a digit or an empty text
// all read as off.
TEST(SettingsValueTest, OnlyExactTrueSwitchesOn) {
  EXPECT_TRUE(SettingsValue::isOn("True"));
  for (const char* off : {"true", "TRUE", " True", "1", "", "False"})
    EXPECT_FALSE(SettingsValue::isOn(off)) << off;
  EXPECT_EQ(SettingsValue::fromSwitch(true), "True");
  EXPECT_EQ(SettingsValue::fromSwitch(false), "False");
}

// The leading number is read with an optional sign, fraction and exponent, then rounded half to
// even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, "1e2" gives 100. Leading blanks are skipped,
// trailing text is ignored, a blank after the sign or no number gives 0, and a value above the
// int32 range clamps to its largest value.
TEST(SettingsValueTest, LenientNumbersTakeTheLeadingNumberRoundedHalfToEven) {
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  // clang-format off
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"12",          12},
      {"  7",         7},
      {"-3",          -3},
      {"2.5",         2},
      {"3.5",         4},
      {"-2.5",        -2},
      {"4abc",        4},
      {"abc",         0},
      {"",            0},
      {"1e2",         100},
      {".5",          0},
      {"1.5x",        2},
      {"+9",          9},
      {"- 3",         0},
      {"99999999999", kLargest},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(SettingsValue::lenientNumber(c.text), c.expected) << c.text;
}

// The trimmed text must be a number as a whole and lie within min and max inclusive, so 255 passes
// and 256 does not; fractions round half to even, "2.5" giving 2.
TEST(SettingsValueTest, StrictNumbersNeedTheWholeTextWithinRange) {
  struct Case {
    const char* text;
    int32_t min, max;
    std::optional<int32_t> expected;
  } cases[] = {
      {"50", 0, 255, 50},
      {" 50 ", 0, 255, 50},
      {"255", 0, 255, 255},
      {"256", 0, 255, std::nullopt},
      {"-1", 0, 255, std::nullopt},
      {"50x", 0, 255, std::nullopt},
      {"", 0, 255, std::nullopt},
      {"-10", -32768, 32767, -10},
      {"2.5", -32768, 32767, 2},
      {"nan", -32768, 32767, std::nullopt},
      {"1e9", -32768, 32767, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SettingsValue::strictNumber(c.text, c.min, c.max), c.expected) << c.text;
}

// The path is still under the folder after the variable is removed, so the folder is taken when
// the object is built. Reads return the default until the first write creates the file; keys match
// in any case and values are cut to 254 characters.
TEST(SettingsFileTest, LivesBesideTheProgramNamedAfterIt) {
  const QString folder = testmain::scratchPath("settings-home");
  QDir().mkpath(folder);
  setenv("ORABEL_PROGRAM_DIR", folder.toLocal8Bit().constData(), 1);
  SettingsFile settings;
  unsetenv("ORABEL_PROGRAM_DIR");
  EXPECT_TRUE(settings.path().startsWith(folder + "/"));
  EXPECT_TRUE(settings.path().endsWith(".ini"));
  EXPECT_FALSE(settings.path().mid(folder.size() + 1).contains('/'));

  EXPECT_FALSE(settings.exists());
  EXPECT_EQ(settings.read("Volume", "50"), "50");
  settings.write("Volume", "70");
  settings.write("Long", QString(300, 'x'));
  EXPECT_TRUE(settings.exists());
  EXPECT_EQ(settings.read("volume", "50"), "70");
  EXPECT_EQ(settings.read("Long"), QString(254, 'x'));
  QFile file(settings.path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("[Settings]"));
}

// A batch gives each key what key-by-key access gives, for one read of the file at start-up and
// one read and one write at shutdown however many keys there are.
TEST(SettingsFileTest, ABatchReadsOnceAndWritesOnceWithTheSameResult) {
  const QString folder = testmain::scratchPath("settings-batch");
  // Removed first so files from an earlier run do not change the counts or contents.
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  const QString single = folder + "/single.ini";
  const QString batched = folder + "/batched.ini";
  for (const QString& path : {single, batched}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Settings]\r\nVolume=20\r\nLong=\"" + QByteArray(300, 'y') + "\"\r\n");
  }
  // The keys include one present key twice in different case and two absent keys.
  const QStringList keys{"Volume", "Speed", "Long", "volume", "Pitch"};

  const profile::FileAccesses before = profile::fileAccesses();
  const SettingsFile reading = SettingsFile::batch(batched);
  for (const QString& key : keys)
    EXPECT_EQ(reading.read(key, "dflt"), SettingsFile(single).read(key, "dflt")) << key.toStdString();
  const profile::FileAccesses afterReads = profile::fileAccesses();
  // For five keys that is 6 reads: the batch reads the file once and each SettingsFile(single)
  // read opens the file again.
  EXPECT_EQ(afterReads.reads - before.reads, 1 + keys.size());  // the batch's one and the single reads

  const SettingsFile writing = SettingsFile::batch(batched);
  // Fifty writes per file: each single write goes to disk, while the batch keeps its writes until
  // save, which costs one read and one write and leaves the same bytes, the multi-line value
  // included.
  for (int i = 0; i < 10; ++i) {
    for (const QString& key : keys) {
      writing.write(key, QString::number(i));
      SettingsFile(single).write(key, QString::number(i));
    }
  }
  writing.write("Bad", "two\nlines");
  SettingsFile(single).write("Bad", "two\nlines");
  const profile::FileAccesses beforeSave = profile::fileAccesses();
  EXPECT_TRUE(writing.save());
  EXPECT_EQ(profile::fileAccesses().reads - beforeSave.reads, 1);
  EXPECT_EQ(profile::fileAccesses().writes - beforeSave.writes, 1);
  QFile a(single), b(batched);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(b.readAll(), a.readAll());
  EXPECT_TRUE(SettingsFile(single).save());
}

// Start-up reads the settings file once and shutdown writes it once, however many keys there are.
TEST_F(StartupTest, StartAndExitReadAndWriteTheSettingsFileOnceEach) {
  writeSettings({{"SaveSettings", "True"}, {"Volume", "70"}, {"Speed", "3"}});
  const profile::FileAccesses beforeStart = profile::fileAccesses();
  Form1& f = start();
  EXPECT_EQ(voicesVars(f.voices()).CurrentVolume, 70);
  EXPECT_EQ(profile::fileAccesses().reads - beforeStart.reads, 1);
  EXPECT_EQ(profile::fileAccesses().writes, beforeStart.writes);

  const profile::FileAccesses beforeExit = profile::fileAccesses();
  f.unload();
  EXPECT_EQ(profile::fileAccesses().reads - beforeExit.reads, 1);  // what another writer changed is kept
  EXPECT_EQ(profile::fileAccesses().writes - beforeExit.writes, 1);
  EXPECT_EQ(settings().read("Volume"), "70");
  EXPECT_EQ(settings().read("Speed"), "3");
}

}  // namespace

#include "shell/settings_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdlib>

namespace {

TEST(SettingsValueTest, OnlyExactTrueSwitchesOn) {
  EXPECT_TRUE(SettingsValue::isOn("True"));
  for (const char* off : {"true", "TRUE", " True", "1", "", "False"})
    EXPECT_FALSE(SettingsValue::isOn(off)) << off;
  EXPECT_EQ(SettingsValue::fromSwitch(true), "True");
  EXPECT_EQ(SettingsValue::fromSwitch(false), "False");
}

TEST(SettingsValueTest, LenientNumbersTakeTheLeadingNumberRoundedHalfToEven) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"12", 12},   {"  7", 7},  {"-3", -3}, {"2.5", 2}, {"3.5", 4},
      {"-2.5", -2}, {"4abc", 4}, {"abc", 0}, {"", 0},    {"1e2", 100},
      {".5", 0},    {"1.5x", 2}, {"+9", 9},  {"- 3", 0}, {"99999999999", 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(SettingsValue::lenientNumber(c.text), c.expected) << c.text;
}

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

TEST(SettingsFileTest, LivesBesideTheProgramNamedAfterIt) {
  const QString scratch = QString::fromLocal8Bit(std::getenv("ORABEL_TEST_SCRATCH"));
  const QString folder = scratch + "/settings-home";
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

}  // namespace

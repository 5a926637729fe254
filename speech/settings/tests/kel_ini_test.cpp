/*
 * Tests KelIni's reading and writing of INI values, and two KelAppEx helpers, against a scratch
 * program folder. ProgramFolderTest points ORABEL_PROGRAM_DIR at a new "prog" folder in SetUp and
 * clears it in TearDown. Names given without a folder therefore land there, and the KelAppEx path
 * test changes the variable itself.
 */
#include "settings/kel_ini.h"

#include <gtest/gtest.h>
#include <qt_scratch_files.h>

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "settings/kel_app_ex.h"

namespace {

// Points the program folder at a scratch folder for the test's life.
class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cases expect a dot anywhere in the given path, folder included, to stop ".ini" being
    // added, so a dotted scratch folder would change every expected name.
    ASSERT_FALSE(testmain::scratchFolder().contains('.'))
        << "the cases below need a folder name without dots";
    program = testmain::scratchPath("prog");
    QDir().mkpath(program);
    setenv("ORABEL_PROGRAM_DIR", program.toLocal8Bit().constData(), 1);
  }
  void TearDown() override { unsetenv("ORABEL_PROGRAM_DIR"); }

  QString program;
};

using KelIniTest = ProgramFolderTest;

TEST_F(KelIniTest, FileNamesAreCompletedAndHandedBack) {
  QDir().mkpath(testmain::scratchPath("Temp"));
  QDir().mkpath(testmain::scratchPath("old.docs"));
  struct Case {
    QString given;
    QString completed;
  } cases[] = {
      {"Speech", program + "/Speech.ini"},
      {"Speech.cfg", program + "/Speech.cfg"},
      {testmain::scratchPath("Temp/Speech"), testmain::scratchPath("Temp/Speech.ini")},
      {testmain::scratchPath("old.docs/Speech"),
       testmain::scratchPath("old.docs/Speech")},  // the folder's dot counts
      {program + "/orabel.ini", program + "/orabel.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.toStdString());
    QString name = c.given;
    // The name is passed by reference and completed: a bare name gets the program folder and
    // ".ini", and a name with an extension keeps it.
    EXPECT_NE(KelIni::WriteIniValue(name, "Settings", "Voice", "Anna"), 0);
    EXPECT_EQ(name, c.completed);
    EXPECT_TRUE(QFile::exists(c.completed));
    QString again = c.given;
    // Section and key are matched without case: written as "Settings"/"Voice", read as
    // "settings"/"VOICE".
    EXPECT_EQ(KelIni::ReadIniValue(again, "settings", "VOICE", ""), "Anna");
    EXPECT_EQ(again, c.completed);
  }
}

TEST_F(KelIniTest, ReadsDefaultsAndCutsLongValues) {
  QString name = "Speech";
  ASSERT_NE(KelIni::WriteIniValue(name, "Settings", "Long", QString(300, 'a')), 0);
  // A 300-character value reads back cut to 254 characters.
  EXPECT_EQ(KelIni::ReadIniValue(name, "Settings", "Long", ""), QString(254, 'a'));
  EXPECT_EQ(KelIni::ReadIniValue(name, "Settings", "Missing", "True"), "True");
  EXPECT_EQ(KelIni::ReadIniValue(name, "Settings", "Missing", ""), "");
  QString missingFile = "Nowhere";
  // A file that does not exist reads as the default.
  EXPECT_EQ(KelIni::ReadIniValue(missingFile, "Settings", "Voice", "dflt"), "dflt");
}

TEST_F(KelIniTest, UnwritableFileAnswersZero) {
  QString name = testmain::scratchPath("missing/Speech.ini");
  EXPECT_EQ(KelIni::WriteIniValue(name, "Settings", "Voice", "Anna"), 0);
  // Writing into a folder that does not exist answers 0 and leaves no folder behind.
  EXPECT_FALSE(QDir(testmain::scratchPath("missing")).exists());
}

using KelAppExTest = ProgramFolderTest;

TEST_F(KelAppExTest, AppPathEndsInOneSlash) {
  // The variable is read on each call, and the result ends in exactly one slash, so "/opt/Speech/"
  // does not become "//" and "/" stays "/".
  EXPECT_EQ(KelAppEx::AppPathWithSlash(), program + "/");
  for (const char* folder : {"/opt/Speech", "/opt/Speech/"}) {
    setenv("ORABEL_PROGRAM_DIR", folder, 1);
    EXPECT_EQ(KelAppEx::AppPathWithSlash(), "/opt/Speech/");
  }
  setenv("ORABEL_PROGRAM_DIR", "/", 1);
  EXPECT_EQ(KelAppEx::AppPathWithSlash(), "/");
}

TEST(KelAppEx, InsertString) {
  // clang-format off
  struct Case {
    int32_t position;
    const char* expected;
  } cases[] = {
      { 0, "xabc"},
      { 1, "axbc"},
      { 3, "abcx"},
      { 4, ""},
      {-1, ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    int32_t position = c.position;
    // "x" goes before the character at the given position, or after the last one when position
    // equals the length; a position beyond that or below 0 gives "", and the by-reference position
    // is left as it was.
    EXPECT_EQ(KelAppEx::InsertString(position, "abc", "x"), c.expected);
    EXPECT_EQ(position, c.position);
  }
  EXPECT_EQ(KelAppEx::InsertString(0, "", "x"), "x");
}

TEST(KelAppEx, IsArrayDimensioned) {
  std::vector<QString> words;
  EXPECT_FALSE(KelAppEx::IsArrayDimensioned(words));
  words.resize(1);
  EXPECT_TRUE(KelAppEx::IsArrayDimensioned(words));
  words.clear();
  EXPECT_FALSE(KelAppEx::IsArrayDimensioned(words));
  QStringList list{"a"};
  EXPECT_TRUE(KelAppEx::IsArrayDimensioned(list));
}

}  // namespace

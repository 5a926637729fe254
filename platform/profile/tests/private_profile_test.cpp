/*
 * Tests the single-call read and write functions on files in a fresh scratch folder for each test,
 * and compares whole file bytes after writes. The cases cover names in any case, quote stripping,
 * buffer cuts, codecs and line ends. They also cover where new keys and sections go, refused
 * input, links, permissions and an interrupted write.
 */
#include "profile/private_profile.h"

#include <gtest/gtest.h>
#include <scratch_files.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/atomic_file.h"

namespace profile {
namespace {

namespace fs = std::filesystem;

class PrivateProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testmain::scratch("ini");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "Speech.ini";
  }
  // Writes raw bytes, so each test sets the codec and the line ends exactly.
  void put(const std::string& bytes) { ASSERT_TRUE(core::writeFileAtomically(file_, bytes)); }
  // A missing file reads as "<missing>", which no expected content equals.
  std::string contents() { return core::readWholeFile(file_).value_or("<missing>"); }
  // Uses a default of "dflt" and a 255-unit buffer, so a found value has at most 254 units.
  QString read(const char* section, const char* key, const char* def = "dflt", int size = 255) {
    return getPrivateProfileString(section, key, def, size, file_);
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(PrivateProfileTest, ReadsNamesInAnyCase) {
  put("; comment line\n"
      "top=before any section\n"
      "[Settings]\n"
      "Voice = Anna  \n"
      "Speed=5\n"
      "Quoted=\"  spaced  \"\n"
      "Single='x'\n"
      "Half=\"open\n"
      "Empty=\n"
      "a=b=c\n"
      "  [ Other ]  \n"
      "voice=other\n"
      "[settings]\n"
      "Voice=second copy\n");
  // The second [settings] is never read, because the first section of that name wins. "top" sits
  // before any header, so no section name reaches it, and "Half" keeps its lone quote. A key with
  // spaces around it is trimmed before it is matched.
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Settings", "Voice", "Anna"},   {"SETTINGS", "vOICE", "Anna"},
      {"settings", "speed", "5"},      {"Settings", "Quoted", "  spaced  "},
      {"Settings", "Single", "x"},     {"Settings", "Half", "\"open"},
      {"Settings", "Empty", ""},       {"Settings", "a", "b=c"},
      {"other", "VOICE", "other"},     {"Settings", "Missing", "dflt"},
      {"Nowhere", "Voice", "dflt"},    {"", "top", "dflt"},
      {"Settings", " Voice ", "Anna"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(read(c.section, c.key), c.expected);
  }
}

TEST_F(PrivateProfileTest, ReadsAreCutToTheBuffer) {
  const QString longValue(300, 'v');
  put("[S]\nLong=" + longValue.toStdString() + "\nShort=abc\n");
  // A 255-unit buffer keeps 254 units, and a default is cut the same way.
  EXPECT_EQ(read("S", "Long"), QString(254, 'v'));
  EXPECT_EQ(getPrivateProfileString("S", "Missing", longValue, 255, file_), QString(254, 'v'));
  // Size 3 keeps two characters; sizes 1 and 0 leave nothing.
  EXPECT_EQ(read("S", "Short", "", 3), "ab");
  EXPECT_EQ(read("S", "Short", "", 1), "");
  EXPECT_EQ(read("S", "Short", "", 0), "");
  EXPECT_EQ(read("S", "Missing", ""), "");
}

TEST_F(PrivateProfileTest, MissingFileGivesTheDefault) {
  EXPECT_EQ(read("Settings", "Voice", "True"), "True");
  EXPECT_EQ(read("Settings", "Voice", ""), "");
  // A read never creates the file.
  EXPECT_FALSE(fs::exists(file_));
}

TEST_F(PrivateProfileTest, ReadsTheSystemTextCodec) {
  put("[S]\nLatin=Caf\xE9\nUtf8=Caf\xC3\xA9\n");
  EXPECT_EQ(read("S", "Latin"), QString::fromUtf8("Café"));
  EXPECT_EQ(read("S", "Utf8"), QString::fromUtf8("Café"));
  // A file that starts with a UTF-16 little-endian mark is decoded as UTF-16, and its names still
  // match in any case.
  put(std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\xAC\x20\n\0", 18));
  EXPECT_EQ(read("s", "K"), QString::fromUtf8("€"));
}

TEST_F(PrivateProfileTest, WritesAddReplaceAndKeepTheRest) {
  struct Case {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  } cases[] = {
      {"new file", "", "Settings", "Voice", "Anna", "[Settings]\nVoice=Anna\n"},
      {"replace keeps spelling and place", "[Settings]\nVOICE = old\nSpeed=1\n", "settings", "voice", "new",
       "[Settings]\nVOICE=new\nSpeed=1\n"},
      {"new key before the blank lines", "[A]\nx=1\n\n[B]\ny=2\n", "a", "z", "3",
       "[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
      {"new section at the end", "; keep me\n[A]\nx=1\n", "B", "y", "2", "; keep me\n[A]\nx=1\n[B]\ny=2\n"},
      {"line ends are kept", "[A]\r\nx=1\r\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
      {"empty value", "[A]\nx=1\n", "A", "x", "", "[A]\nx=\n"},
      {"same key in another section untouched", "[A]\nk=1\n[B]\nk=2\n", "B", "K", "9",
       "[A]\nk=1\n[B]\nk=9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without a file; an empty "before" leaves it missing.
    fs::remove(file_);
    if (!c.before.empty()) put(c.before);
    EXPECT_TRUE(writePrivateProfileString(c.section, c.key, c.value, file_));
    EXPECT_EQ(contents(), c.after);
    // The written value must also read back unchanged.
    EXPECT_EQ(read(c.section, c.key), c.value);
  }
}

TEST_F(PrivateProfileTest, Utf16FileStaysUtf16) {
  put(std::string("\xFF\xFE[\0S\0]\0\n\0", 10));
  ASSERT_TRUE(writePrivateProfileString("S", "k", QString::fromUtf8("€"), file_));
  // The stored file keeps the UTF-16 codec and its mark, and the new line is encoded the same way.
  EXPECT_EQ(contents(), std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\xAC\x20\n\0", 18));
}

TEST_F(PrivateProfileTest, UnwritableTargetsAnswerFalse) {
  // The folder is not created, so commit fails at its folder check.
  EXPECT_FALSE(writePrivateProfileString("S", "k", "v", dir_ / "missing" / "Speech.ini"));
  EXPECT_FALSE(fs::exists(dir_ / "missing")) << "no folder is created";
  EXPECT_FALSE(writePrivateProfileString("S", "k", "v", "/dev/null/Speech.ini"));

  // Values that would break into lines of their own are refused, and nothing is written.
  EXPECT_FALSE(writePrivateProfileString("S", "k", "v\n[Other]\nx=1", file_));
  // setString refuses each of these, so && never reaches commit.
  EXPECT_FALSE(writePrivateProfileString("S\r", "k", "v", file_));
  EXPECT_FALSE(writePrivateProfileString("S", "a=b", "v", file_));
  EXPECT_FALSE(fs::exists(file_));
}

// A settings file kept elsewhere and linked in (also through a chain of links, or to a file not
// made yet) is written where the links lead, and the links stay.
TEST_F(PrivateProfileTest, ALinkedFileIsWrittenWhereTheLinksLead) {
  fs::create_directories(dir_ / "kept");
  // Chain.ini leads to Speech.ini, which leads to kept/Speech.ini, a file that does not exist yet.
  fs::create_symlink("kept/Speech.ini", file_);
  fs::create_symlink("Speech.ini", dir_ / "Chain.ini");
  // The first write creates the target through both links; the second loads that file and adds its
  // key.
  ASSERT_TRUE(writePrivateProfileString("S", "k", "made", dir_ / "Chain.ini"));
  ASSERT_TRUE(writePrivateProfileString("S", "other", "kept", file_));
  EXPECT_EQ(core::readWholeFile(dir_ / "kept" / "Speech.ini"), "[S]\nk=made\nother=kept\n");
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_TRUE(fs::is_symlink(dir_ / "Chain.ini"));
}

TEST_F(PrivateProfileTest, ReadOnlyFileOrFolderAnswersFalse) {
  // The superuser passes the access check, so the expected failures would not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  put("[S]\nk=old\n");
  ::chmod(file_.c_str(), 0444);
  // The file is read-only, so commit stops at its access check.
  EXPECT_FALSE(writePrivateProfileString("S", "k", "new", file_));
  ::chmod(file_.c_str(), 0644);
  ::chmod(dir_.c_str(), 0555);
  // With the folder made read-only, the write fails as well.
  EXPECT_FALSE(writePrivateProfileString("S", "k", "new", file_));
  ::chmod(dir_.c_str(), 0755);
  // The file still holds the first value.
  EXPECT_EQ(read("S", "k"), "old");
}

TEST_F(PrivateProfileTest, InterruptedWriteLeavesPreviousFileWhole) {
  put("[Settings]\nVoice=Anna\n");
  // The block runs in a child process that exits with code 5 from inside the atomic write; the
  // parent then finds the old content whole.
  EXPECT_EXIT(
      {
        core::setAtomicWriteInterruptForTests([](const fs::path&) { _exit(5); });
        writePrivateProfileString("Settings", "Voice", "Bert", file_);
      },
      ::testing::ExitedWithCode(5), "");
  EXPECT_EQ(contents(), "[Settings]\nVoice=Anna\n");
  EXPECT_EQ(read("Settings", "Voice"), "Anna");
}

}  // namespace
}  // namespace profile

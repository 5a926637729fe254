#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <inherited_files.h>
#include <scratch_files.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace core {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesWholeAndKeepsPermissions) {
  const fs::path file = testmain::scratch("atomic/a.txt");
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(writeFileAtomically(file, "first"));
  ::chmod(file.c_str(), 0600);
  ASSERT_TRUE(writeFileAtomically(file, std::string("sec\0ond", 7)));
  EXPECT_EQ(readWholeFile(file), std::string("sec\0ond", 7));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
      << "no temporary file is left behind";
  EXPECT_EQ(readWholeFile(file.parent_path() / "missing"), std::nullopt);
  EXPECT_FALSE(writeFileAtomically("/dev/null/x", "data"));
}

TEST(AtomicFile, InterruptedWriteLeavesPreviousFileWhole) {
  const fs::path file = testmain::scratch("b.txt");
  ASSERT_TRUE(writeFileAtomically(file, "old contents"));
  EXPECT_EXIT(
      {
        setAtomicWriteInterruptForTests([](const fs::path&) { _exit(9); });
        writeFileAtomically(file, "new contents");
      },
      ::testing::ExitedWithCode(9), "");
  EXPECT_EQ(readWholeFile(file), "old contents");
}

// A long file whose disk writes start while it is written still takes the target's place only at
// the commit, whole.
TEST(AtomicFile, AFileWrittenPieceByPieceReplacesTheTargetOnlyWhenCommitted) {
  const fs::path file = testmain::scratch("long.bin");
  ASSERT_TRUE(writeFileAtomically(file, "old contents"));
  std::string expected;
  {
    FileReplacement replacement(file);
    ASSERT_TRUE(replacement.ok());
    const std::string piece(1 << 16, 'x');
    for (int i = 0; i < 400; ++i) {  // well past two steps of the disk's writing
      std::string numbered = piece;
      numbered[0] = char(i);
      ASSERT_EQ(::write(replacement.fd(), numbered.data(), numbered.size()), ssize_t(numbered.size()));
      expected += numbered;
      replacement.writeBehind(expected.size());
    }
    EXPECT_EQ(readWholeFile(file), "old contents");
    EXPECT_EQ(readWholeFile(replacement.temporary()), expected);
    ASSERT_TRUE(replacement.commit());
  }
  EXPECT_EQ(readWholeFile(file), expected);
}

// A relative name is taken from the working folder when the replacement starts: a program that
// changes folder meanwhile still gets its file, and no temporary file is left anywhere.
TEST(AtomicFile, ARelativeNameKeepsItsFolderWhenTheProgramChangesFolder) {
  const fs::path first = testmain::scratch("relative/first"), second = testmain::scratch("relative/second");
  fs::create_directories(first);
  fs::create_directories(second);
  const fs::path before = fs::current_path();
  fs::current_path(first);
  {
    FileReplacement replacement("spoken.wav");
    ASSERT_TRUE(replacement.ok());
    ASSERT_EQ(::write(replacement.fd(), "RIFF", 4), 4);
    fs::current_path(second);
    EXPECT_TRUE(replacement.commit());
  }
  fs::current_path(first);
  {
    FileReplacement dropped("dropped.wav");
    fs::current_path(second);
    dropped.discard();
  }
  fs::current_path(before);
  EXPECT_EQ(readWholeFile(first / "spoken.wav"), "RIFF");
  EXPECT_EQ(std::distance(fs::directory_iterator(first), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_empty(second));
}

// A program started while a file is written (a speech job's, say) holds none of its files.
TEST(AtomicFile, AProgramStartedMeanwhileHoldsNoneOfTheFilesBeingWritten) {
  FileReplacement replacement(testmain::scratch("written.bin"));
  ASSERT_TRUE(replacement.ok());
  const std::vector<std::string> inherited = testmain::filesAProgramInherits();
  ASSERT_FALSE(inherited.empty()) << "the program's own descriptors were not listed";
  for (const std::string& file : inherited) EXPECT_NE(file, replacement.temporary().string());
}

// A writer killed before its rename leaves "<file>.tmp.XXXXXX"; the next write of that file
// removes such files once they are older than a minute, and nothing else.
TEST(AtomicFile, StaleTemporaryFilesOfTheFileGoAtTheNextWrite) {
  const fs::path folder = testmain::scratch("stale");
  fs::create_directories(folder);
  const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(kStaleTemporaryAgeSeconds + 5);
  const struct {
    const char* name;
    bool old;
    bool removed;
  } cases[] = {
      {"orabel.ini.tmp.a1B2c3", true, true},   {"orabel.ini.tmp.Zz9Yy8", true, true},
      {"orabel.ini.tmp.d4E5f6", false, false},  // a write may still be going on
      {"orabel.ini.tmp.toolong", true, false}, {"orabel.ini.tmp.short", true, false},
      {"other.ini.tmp.a1B2c3", true, false},   {"orabel.ini.bak", true, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(writeFileAtomically(folder / c.name, "x"));
    if (c.old) fs::last_write_time(folder / c.name, old);
  }
  fs::create_directory(folder / "orabel.ini.tmp.folder");
  fs::last_write_time(folder / "orabel.ini.tmp.folder", old);

  ASSERT_TRUE(writeFileAtomically(folder / "orabel.ini", "[s]\n"));
  for (const auto& c : cases) EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(folder / "orabel.ini.tmp.folder"));
}

// Files meant for people get the permissions of any new file; mkstemp's are private.
TEST(AtomicFile, NewFilesFollowTheUmask) {
  const fs::path folder = testmain::scratch("modes");
  fs::create_directories(folder);
  const mode_t before = ::umask(0);
  for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
    ::umask(mask);
    const fs::path written = folder / ("written" + std::to_string(mask));
    ASSERT_TRUE(writeFileAtomically(written, "x"));
    const auto unique = createUniqueFile(folder, "part_", ".wav");
    ASSERT_TRUE(unique);
    EXPECT_EQ(unique->parent_path(), folder);
    EXPECT_EQ(unique->filename().string().size(), std::string("part_XXXXXX.wav").size());
    EXPECT_EQ(fs::file_size(*unique), 0u);
    for (const fs::path& file : {written, *unique}) {
      struct stat st {};
      ASSERT_EQ(::stat(file.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << file;
    }
  }
  ::umask(before);
  EXPECT_NE(*createUniqueFile(folder, "part_", ".wav"), *createUniqueFile(folder, "part_", ".wav"));
  EXPECT_FALSE(createUniqueFile(folder / "missing", "part_", ".wav"));
}

}  // namespace
}  // namespace core

#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace core {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesWholeAndKeepsPermissions) {
  const fs::path file = fs::path(std::getenv("ORABEL_TEST_SCRATCH")) / "atomic" / "a.txt";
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
  const fs::path file = fs::path(std::getenv("ORABEL_TEST_SCRATCH")) / "b.txt";
  ASSERT_TRUE(writeFileAtomically(file, "old contents"));
  EXPECT_EXIT(
      {
        setAtomicWriteInterruptForTests([](const fs::path&) { _exit(9); });
        writeFileAtomically(file, "new contents");
      },
      ::testing::ExitedWithCode(9), "");
  EXPECT_EQ(readWholeFile(file), "old contents");
}

}  // namespace
}  // namespace core

/*
 * Checks where the user's data folder is placed: an absolute XDG_DATA_HOME is used as it stands.
 * Otherwise the folder is .local/share under HOME, or the system's temporary folder when HOME is
 * empty too.
 */
#include "core/user_folders.h"

#include <gtest/gtest.h>
#include <scoped_environment.h>

#include <filesystem>

namespace core {
namespace {

TEST(UserFolders, TheDataFolderFollowsTheXdgRule) {
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  // clang-format off
  const struct {
    const char* name;
    const char* dataHome;
    const char* home;
    std::filesystem::path folder;
  } cases[] = {
      {"absolute data home",        "/data/me",  "/home/me", "/data/me"},
      {"relative data home ignored", "data/me",  "/home/me", "/home/me/.local/share"},
      {"empty data home",           "",          "/home/me", "/home/me/.local/share"},
      {"no home either",            "",          "",         temporary},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets both variables before asking, so no case depends on the environment the tests
    // were started in.
    ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(userDataFolder(), c.folder);
  }
}

}  // namespace
}  // namespace core

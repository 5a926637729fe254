#include "core/library_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace {

void functionOfThisProgram() {}

std::filesystem::path folderOfThisProgram() {
  return std::filesystem::canonical("/proc/self/exe").parent_path();
}

TEST(LibraryLoader, FolderOfCodeNamesTheObjectHoldingTheAddress) {
  EXPECT_EQ(std::filesystem::canonical(core::folderOfCode(core::codeAddress(&functionOfThisProgram))),
            folderOfThisProgram());
  int onTheStack = 0;
  EXPECT_EQ(core::folderOfCode(&onTheStack), std::filesystem::current_path());
}

TEST(LibraryLoader, LoadsOnlyFromTheCallersFolderNeverThroughTheSearchPath) {
  const std::filesystem::path folder = core::folderOfCode(core::codeAddress(&functionOfThisProgram));
  // The C library is on every search path but not beside this program.
  EXPECT_EQ(core::loadLibraryBeside(folder, "libc.so.6"), nullptr);
  void* sibling = core::loadLibraryBeside(folder, "libplatform_core.so");
  EXPECT_NE(sibling, nullptr);
  core::freeLibrary(sibling);
  core::freeLibrary(nullptr);
}

// A library found by a relative name (as through LD_LIBRARY_PATH=.) keeps that name: its folder,
// asked while the process is in the folder it was found in, is named absolutely, so that it still
// names that folder once the process has changed folder.
TEST(LibraryLoader, TheFolderOfALibraryFoundByARelativeNameIsAbsolute) {
  const std::filesystem::path folder = folderOfThisProgram(), before = std::filesystem::current_path();
  ASSERT_EQ(::chdir(folder.c_str()), 0);
  void* library = dlopen("./libcore_load_probe.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const void* code = dlsym(library, "loadProbe");
  ASSERT_NE(code, nullptr);
  const std::filesystem::path found = core::folderOfCode(code);
  ASSERT_EQ(::chdir("/"), 0);
  EXPECT_EQ(found, folder);
  void* again = core::loadLibraryBeside(found, "libcore_load_probe.so");
  EXPECT_EQ(again, library);
  core::freeLibrary(again);
  core::freeLibrary(library);
  std::filesystem::current_path(before);
}

}  // namespace

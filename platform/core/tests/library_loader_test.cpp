#include "core/library_loader.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

void functionOfThisProgram() {}

TEST(LibraryLoader, FolderOfCodeNamesTheObjectHoldingTheAddress) {
  const auto program = std::filesystem::canonical("/proc/self/exe");
  EXPECT_EQ(std::filesystem::canonical(core::folderOfCode(core::codeAddress(&functionOfThisProgram))),
            program.parent_path());
  int onTheStack = 0;
  EXPECT_EQ(core::folderOfCode(&onTheStack), std::filesystem::path("."));
}

TEST(LibraryLoader, LoadsOnlyFromTheCallersFolderNeverThroughTheSearchPath) {
  // The C library is on every search path but not beside this program.
  EXPECT_EQ(core::loadLibraryBeside(core::codeAddress(&functionOfThisProgram), "libc.so.6"), nullptr);
  void* sibling = core::loadLibraryBeside(core::codeAddress(&functionOfThisProgram), "libplatform_core.so");
  EXPECT_NE(sibling, nullptr);
  core::freeLibrary(sibling);
  core::freeLibrary(nullptr);
}

}  // namespace

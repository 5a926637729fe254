#include "test_environment.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

void orabelPrepareTestEnvironment(int argc, char** argv) {
  // CTest runs one case per process and names it with --gtest_filter; a whole-binary run shares "all".
  // The folder name keeps no dots, so code that looks for a "." in a path meets only the test's own.
  // A death test's child process shares the folder of the case that started it and must not empty it.
  std::string caseName = "all";
  bool deathTestChild = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    constexpr std::string_view kFilter = "--gtest_filter=";
    if (arg.substr(0, kFilter.size()) == kFilter) caseName = std::string(arg.substr(kFilter.size()));
    if (arg.find("gtest_internal_run_death_test") != std::string_view::npos) deathTestChild = true;
  }
  for (char& c : caseName)
    if (c == '/' || c == '*' || c == '?' || c == ':' || c == '.') c = '_';

  // Binaries live in <build>/bin; scratch folders go to <build>/test-scratch/<binary>/<case>.
  std::error_code ec;
  fs::path binary = fs::canonical("/proc/self/exe", ec);
  if (ec) binary = fs::absolute(argv[0]);
  fs::path scratch = binary.parent_path().parent_path() / "test-scratch" / binary.filename() / caseName;
  if (!deathTestChild) fs::remove_all(scratch, ec);
  fs::create_directories(scratch / "xdg", ec);

  setenv("ORABEL_TEST_SCRATCH", scratch.c_str(), 1);
  setenv("REGISTRY_STORE", (scratch / "registry.store").c_str(), 1);
  setenv("XDG_DATA_HOME", (scratch / "xdg").c_str(), 1);
}

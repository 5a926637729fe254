#include "test_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Folder names keep no dots, so code that looks for a "." in a path meets only the test's own.
std::string folderName(std::string name) {
  for (char& c : name)
    if (c == '/' || c == '*' || c == '?' || c == ':' || c == '.') c = '_';
  return name;
}

// Points the process at `scratch`, emptied first.
void useScratch(const fs::path& scratch) {
  std::error_code ec;
  fs::remove_all(scratch, ec);
  fs::create_directories(scratch / "xdg", ec);
  setenv("ORABEL_TEST_SCRATCH", scratch.c_str(), 1);
  setenv("REGISTRY_STORE", (scratch / "registry.store").c_str(), 1);
  setenv("XDG_DATA_HOME", (scratch / "xdg").c_str(), 1);
}

class ScratchPerCase : public ::testing::EmptyTestEventListener {
 public:
  explicit ScratchPerCase(fs::path root) : root_(std::move(root)) {}

  void OnTestStart(const ::testing::TestInfo& test) override {
    useScratch(root_ / folderName(std::string(test.test_suite_name()) + "." + test.name()));
  }

 private:
  fs::path root_;
};

}  // namespace

void orabelPrepareTestEnvironment(int argc, char** argv) {
  // CTest runs one case per process and names it with --gtest_filter; such runs and a whole-binary
  // run of the same binary may go side by side, so each keeps its own folders.
  std::string runName = "start";
  bool filtered = false;
  bool deathTestChild = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    constexpr std::string_view kFilter = "--gtest_filter=";
    if (arg.starts_with(kFilter)) {
      filtered = true;
      runName = folderName(std::string(arg.substr(kFilter.size())));
    }
    if (arg.find("gtest_internal_run_death_test") != std::string_view::npos) deathTestChild = true;
  }

  // A death test's child started anew works in the folders of the case that started it, which it
  // finds in its environment.
  if (deathTestChild) return;

  // Binaries live in <build>/bin; scratch folders go to <build>/test-scratch/<binary>/<case>, or to
  // <binary>-whole/<case> in a whole-binary run. Until the first case starts, the run's own folder.
  std::error_code ec;
  fs::path binary = fs::canonical("/proc/self/exe", ec);
  if (ec) binary = fs::absolute(argv[0]);
  const fs::path root = binary.parent_path().parent_path() / "test-scratch" /
                        (binary.filename().string() + (filtered ? "" : "-whole"));
  useScratch(root / runName);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ScratchPerCase(root));
}

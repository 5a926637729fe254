// Files of a test case in its scratch folder ($ORABEL_TEST_SCRATCH, made fresh for each case by
// the shared test mains), and their bytes, for tests that compare written files exactly.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testmain {

// `name` inside the scratch folder; the folder exists on return.
inline std::filesystem::path scratch(const std::string& name) {
  const std::filesystem::path folder = std::getenv("ORABEL_TEST_SCRATCH");
  std::filesystem::create_directories(folder);
  return folder / name;
}

// The whole file; empty when it cannot be read.
inline std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace testmain

#include "data_file.h"

#include <filesystem>

#include "avformat_movie.h"

namespace qt {
namespace {

namespace fs = std::filesystem;

// Both paths canonical: `file` lies somewhere below `folder`.
bool isBelow(const fs::path& folder, const fs::path& file) {
  auto inFile = file.begin();
  for (const fs::path& part : folder) {
    if (inFile == file.end() || *inFile != part) return false;
    ++inFile;
  }
  return inFile != file.end();
}

}  // namespace

std::optional<std::string> resolveDataFile(const std::string& moviePath, const std::string& reference) {
  const fs::path named = localPath(reference);
  if (named.empty() || moviePath.empty()) return std::nullopt;
  std::error_code failed;
  const fs::path movie = fs::absolute(moviePath, failed);
  const fs::path folder = failed ? fs::path() : fs::canonical(movie.parent_path(), failed);
  if (failed) return std::nullopt;
  // canonical() follows every link, so a link that leads out is caught by the folder test.
  const fs::path real = fs::canonical(named.is_absolute() ? named : folder / named, failed);
  if (failed || !isBelow(folder, real) || !fs::is_regular_file(real, failed)) return std::nullopt;
  return real.string();
}

}  // namespace qt

// Where a track's data reference may lead: a movie reads no file but its own and the regular files
// beside or below its own folder.
#pragma once

#include <optional>
#include <string>

namespace qt {

// The real path of the data file `reference` names (relative to the folder of `moviePath`, or
// absolute, or a file:// URL), or none when it leads outside that folder (through "..", a symbolic
// link or an absolute path), is missing, or is not a regular file.
std::optional<std::string> resolveDataFile(const std::string& moviePath, const std::string& reference);

}  // namespace qt

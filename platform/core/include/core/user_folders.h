// The folders where this user's own files go, by the XDG base directory rule.
#pragma once

#include <filesystem>

namespace core {

// $XDG_DATA_HOME when it is set to an absolute path, else $HOME/.local/share; the temporary
// folder when there is no $HOME either.
std::filesystem::path userDataFolder();

}  // namespace core

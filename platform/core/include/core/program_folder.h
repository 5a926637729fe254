// Where the running program lives: data files and the settings file are found there.
#pragma once

#include <filesystem>

namespace core {

// The folder of the running executable, without a trailing "/" (except for "/" itself).
// $ORABEL_PROGRAM_DIR, when set and not empty, takes its place (tests use it).
std::filesystem::path programFolder();

// The running executable itself (its name is the base of the settings file's name).
std::filesystem::path programExecutable();

}  // namespace core

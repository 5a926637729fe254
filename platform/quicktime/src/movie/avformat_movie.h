// Movies of containers that our atom reader does not read (AVI, MPEG, FLI/FLC): their sample
// tables come from one pass of libavformat's packets.
#pragma once

#include <optional>
#include <string>

#include "quicktime/movie_description.h"

namespace qt {

inline constexpr uint64_t kMaxPacketBytes = 512u << 20;

std::optional<MovieDescription> describeWithAvformat(const std::string& path, MovieError& error);

}  // namespace qt

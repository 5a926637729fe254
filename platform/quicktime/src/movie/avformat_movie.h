// Movies of containers that our atom reader does not read (AVI, MPEG, FLI/FLC): their sample
// tables come from one pass of libavformat's packets, read later where they lie in the file.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "quicktime/atom_reader.h"
#include "quicktime/movie_description.h"

namespace qt {

// The most bytes of a movie kept in memory: its whole file, or the packets copied from it.
inline constexpr uint64_t kMaxPacketBytes = 512u << 20;

// The movie in `file` (already open; its samples are read from there and it is never named again).
std::optional<MovieDescription> describeWithAvformat(const std::shared_ptr<const ByteSource>& file,
                                                     MovieError& error);

// The local path of a data reference, which may be written as a file:// URL.
std::string localPath(const std::string& reference);

// FFmpeg logs errors only (all it has to say with QTML_DEBUG set); done on the first open.
void quietFfmpegLog();

}  // namespace qt

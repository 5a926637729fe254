// Movies of containers that our atom reader does not read (AVI, MPEG, FLI/FLC): their sample
// tables come from one pass of libavformat's packets, read later where they lie in the file.
#pragma once

#include <optional>
#include <string>

#include "quicktime/movie_description.h"

struct AVFormatContext;

namespace qt {

// The most bytes of a movie kept in memory: its whole file, or the packets copied from it.
inline constexpr uint64_t kMaxPacketBytes = 512u << 20;

std::optional<MovieDescription> describeWithAvformat(const std::string& path, MovieError& error);

// The local path of a data reference, which may be written as a file:// URL.
std::string localPath(const std::string& reference);

// FFmpeg logs errors only (all it has to say with QTML_DEBUG set); done on the first open.
void quietFfmpegLog();

// libavformat's avformat_open_input for a local file only: a name that looks like a protocol
// ("concat:...", "http://...", as a movie's data reference may hold) is still just a file name.
int openLocalInput(AVFormatContext** format, const std::string& path);

}  // namespace qt

// libavformat reading a movie's bytes through its own I/O context: a file is opened (and checked)
// once by the movie layer and never named to FFmpeg, which could otherwise find another file, a link
// or a FIFO under the same name by the time it looks.
#pragma once

#include "quicktime/atom_reader.h"

struct AVFormatContext;

namespace qt {

// avformat_open_input over `source`, which must outlive the context. Nothing else is opened on
// the demuxer's behalf (no side files, no protocols). Close with closeSourceInput.
int openSourceInput(AVFormatContext** format, const ByteSource& source);
void closeSourceInput(AVFormatContext** format);

struct SourceInputCloser {
  void operator()(AVFormatContext* format) const { closeSourceInput(&format); }
};

}  // namespace qt

// Any bytes as a movie file, opened as a user's movie is: our atom reader, or FFmpeg's demuxers
// for other containers, then FFmpeg's decoders for the first frames of each picture track and a
// run of sound. Nothing may read or take memory beyond what the file holds and the picture limit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_scratch_file.h"
#include "quicktime/movie.h"

namespace {

constexpr int kFramesDrawn = 3;
constexpr int kSide = 32;

const bench::FuzzScratchFile& inputFile() {
  static const bench::FuzzScratchFile file("media-fuzz-movie");
  return file;
}

void drawFirstFrames(qt::Movie& movie) {
  std::vector<uint8_t> pixels(kSide * kSide * 4);
  const qt::PixelTarget target{pixels.data(), kSide * 4, kSide, kSide, 32};
  const qt::Rect box{0, 0, kSide, kSide};
  qt::TimeValue time = 0;
  for (int frame = 0; frame < kFramesDrawn && time >= 0; ++frame) {
    movie.drawFrame(time, target, box, nullptr);
    qt::TimeValue next = -1;
    for (int n = 1; n <= movie.trackCount(); ++n) {
      const qt::TimeValue candidate =
          movie.track(n)->nextInterestingTime(qt::kNextTimeMediaSample, time, qt::kFixed1, nullptr);
      if (candidate > time && (next < 0 || candidate < next)) next = candidate;
    }
    time = next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!inputFile().write(data, size)) return 0;
  auto movie = qt::Movie::openFile(inputFile().path());
  if (!movie) {
    if (qt::moviesError() == qt::kNoErr) std::abort();  // a refusal always says why
    return 0;
  }
  movie->duration();
  movie->box();
  drawFirstFrames(*movie);
  return 0;
}

// FFmpeg's own decode of a movie, as `ffmpeg -threads 1 -i MOVIE -f image2pipe -vcodec rawvideo
// -pix_fmt bgra -` gives it: the yardstick for our pictures (tests) and our speed (benchmarks).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qt::fixture {

// Reads, decodes on one thread and converts to 32-bit BGRA (point sampling, as the movie layer
// converts) every picture of the file's first video stream, in display order. Each picture goes
// to `take` (pixels, width, height, bytes per row). Returns how many there were, -1 when the file
// cannot be decoded.
int decodeToBgra(const std::string& path,
                 const std::function<void(const uint8_t* pixels, int width, int height, int rowBytes)>& take);

}  // namespace qt::fixture

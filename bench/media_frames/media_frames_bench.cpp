#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "av_fixture_writer.h"
#include "fixture_movie.h"
#include "qtvr/qtvr.h"
#include "quicktime/movie.h"
#include "quicktime/region.h"
#include "reference_decode.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 60;

std::filesystem::path& movieFolder() {
  static std::filesystem::path folder = std::filesystem::temp_directory_path() / "media_frames_bench";
  return folder;
}

std::string moviePath(const char* codec) {
  return (movieFolder() / (std::string(codec) + ".mov")).string();
}

// Plays `codec`'s movie frame after frame into pixels of `depth` bits, as a movie at rate 1 does:
// each iteration decodes, converts and draws the next frame (wrapping to the start at the end).
void BM_PlayFrames(benchmark::State& state, const char* codec) {
  const int depth = int(state.range(0));
  auto movie = qt::Movie::openFile(moviePath(codec));
  if (!movie) return state.SkipWithError("cannot open the movie");
  std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * size_t(depth / 8));
  movie->setTarget(qt::PixelTarget{pixels.data(), kWidth * depth / 8, kWidth, kHeight, depth});
  const qt::TimeValue frameDuration = movie->timeScale() / 30;
  qt::TimeValue time = 0;
  for (auto _ : state) {
    movie->setTime(time);
    if (!movie->draw()) return state.SkipWithError("a frame did not draw");
    time = (time + frameDuration) % (frameDuration * kFrames);
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_PlayFrames, png, "png")->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayFrames, h264, "libx264")->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// The direct-to-stage clip of a masked 640 x 480 sprite: the sprite's region meets a round mask,
// inverted, moved to the sprite's place.
void BM_MaskedClipRebuild(benchmark::State& state) {
  const int rowBytes = kWidth / 8;
  std::vector<uint8_t> bits(size_t(rowBytes) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (std::hypot(x - kWidth / 2, y - kHeight / 2) < kHeight / 2)
        bits[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
  const qt::Region mask = qt::Region::fromBitMap(bits.data(), rowBytes, qt::Rect{0, 0, kHeight, kWidth});
  const qt::Region sprite(qt::Rect{0, 0, kHeight, kWidth});
  for (auto _ : state) {
    qt::Region clip = (sprite & mask) ^ sprite;
    clip.offset(40, 30);
    benchmark::DoNotOptimize(clip);
  }
}
BENCHMARK(BM_MaskedClipRebuild)->Unit(benchmark::kMicrosecond);

// A panorama sprite turning: each iteration pans 5 degrees and draws the 320 x 240 view cropped
// from the node's strip.
void BM_PanoramaView(benchmark::State& state) {
  const int depth = int(state.range(0));
  auto movie = qt::Movie::openFile((movieFolder() / "pano.mov").string());
  QTVRInstance instance = nullptr;
  if (!movie || QTVRGetQTVRInstance(&instance, QTVRGetQTVRTrack(movie.get(), 1), nullptr) != kQTVRNoErr)
    return state.SkipWithError("cannot open the panorama");
  constexpr int kViewWidth = 320, kViewHeight = 240;
  std::vector<uint8_t> pixels(size_t(kViewWidth) * kViewHeight * size_t(depth / 8));
  movie->setTarget(qt::PixelTarget{pixels.data(), kViewWidth * depth / 8, kViewWidth, kViewHeight, depth});
  float pan = 0;
  for (auto _ : state) {
    pan = std::fmod(pan + 5, 360.0f);
    QTVRSetPanAngle(instance, pan);
    if (!movie->draw()) return state.SkipWithError("the view did not draw");
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PanoramaView)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// A camera-like picture: a textured scene panning two pixels a frame, with a little fresh grain,
// so the encoder spends its bits as on filmed material rather than on flat bars.
std::vector<uint8_t> texturedFrame(int width, int height, int frameNumber) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  uint32_t grain = 0x9E3779B9u * uint32_t(frameNumber + 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int sx = x + 2 * frameNumber;
      const double scene =
          0.5 + 0.25 * std::sin(sx * 0.07) * std::cos(y * 0.05) + 0.2 * std::sin((sx + y) * 0.013);
      grain = grain * 1664525u + 1013904223u;
      const int level = std::clamp(int(scene * 220) + int(grain >> 29) - 4, 0, 255);
      uint8_t* pixel = &rgb[(size_t(y) * width + x) * 3];
      pixel[0] = uint8_t(level), pixel[1] = uint8_t((level * 3 + sx) / 4 & 0xFF),
      pixel[2] = uint8_t(255 - level);
    }
  return rgb;
}

// Movies as most files in the wild are: long GOPs (a key frame every 250) with B-frames.
struct LongGopMovie {
  const char* name;
  const char* container;
  qt::fixture::VideoSpec video;
  double goal;  // the most our time per frame may be, as a multiple of FFmpeg's
};
// clang-format off
const LongGopMovie kLongGopMovies[] = {
  {"x264_640x480.mp4",  "mp4", {"libx264", 640, 480, 30, 300, 15360, 250, 3, texturedFrame}, 1.3},
  {"x264_1280x720.mp4", "mp4", {"libx264", 1280, 720, 30, 300, 15360, 250, 3, texturedFrame}, 1.3},
  {"mpeg4_640x480.mov", "mov", {"mpeg4", 640, 480, 30, 300, 600, 250, 2, texturedFrame}, 1.5},
};
// clang-format on

// Plays every frame of the movie forward into 32-bit pixels, as the player does at rate 1.
double ourMsForAllFrames(const std::string& path, int frames) {
  const auto start = std::chrono::steady_clock::now();
  auto movie = qt::Movie::openFile(path);
  if (!movie) return -1;
  const qt::Rect box = movie->box();
  const int width = qt::rectWidth(box), height = qt::rectHeight(box);
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  movie->setTarget(qt::PixelTarget{pixels.data(), width * 4, width, height, 32});
  for (int n = 0; n < frames; ++n) {
    movie->setTime(qt::TimeValue((2 * n + 1) * int64_t(movie->timeScale()) / 60));  // mid-frame
    if (!movie->draw()) return -1;
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count();
}

// Prints, for each long-GOP movie, our time per frame beside FFmpeg's own decode of the same file (best
// of three runs each, so a busy machine disturbs the ratio less). False when a ratio misses its goal.
bool compareWithFfmpeg() {
  std::printf("%-20s %12s %12s %7s %6s\n", "movie", "ours ms/fr", "ffmpeg ms/fr", "ratio", "goal");
  bool allMet = true;
  for (const LongGopMovie& m : kLongGopMovies) {
    const std::string path = (movieFolder() / m.name).string();
    double ours = 1e30, theirs = 1e30;
    int frames = 0;
    for (int run = 0; run < 3; ++run) {
      const auto start = std::chrono::steady_clock::now();
      frames = qt::fixture::decodeToBgra(path, [](const uint8_t*, int, int, int) {});
      const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
      if (frames <= 0) return false;
      theirs = std::min(theirs, spent.count() / frames);
      const double total = ourMsForAllFrames(path, frames);
      if (total < 0) return false;
      ours = std::min(ours, total / frames);
    }
    const double ratio = ours / theirs;
    allMet &= ratio <= m.goal;
    std::printf("%-20s %12.2f %12.2f %7.2f %6.1f%s\n", m.name, ours, theirs, ratio, m.goal,
                ratio <= m.goal ? "" : "  MISSED");
  }
  std::fflush(stdout);
  return allMet;
}

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics
  std::filesystem::create_directories(movieFolder());
  for (const char* codec : {"png", "libx264"})
    if (!qt::fixture::writeAvMovie(moviePath(codec), "mov", {codec, kWidth, kHeight, 30, kFrames}, {nullptr}))
      return 1;
  if (!qt::fixture::writeVrMovies(movieFolder())) return 1;
  for (const LongGopMovie& m : kLongGopMovies)
    if (!qt::fixture::writeAvMovie((movieFolder() / m.name).string(), m.container, m.video, {nullptr}))
      return 1;
  const bool goalsMet = compareWithFfmpeg();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(movieFolder());
  return goalsMet ? 0 : 3;
}

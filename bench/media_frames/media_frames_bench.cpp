#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "av_fixture_writer.h"
#include "fixture_movie.h"
#include "qtvr/qtvr.h"
#include "quicktime/movie.h"
#include "quicktime/region.h"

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

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::create_directories(movieFolder());
  for (const char* codec : {"png", "libx264"})
    if (!qt::fixture::writeAvMovie(moviePath(codec), "mov", {codec, kWidth, kHeight, 30, kFrames}, {nullptr}))
      return 1;
  if (!qt::fixture::writeVrMovies(movieFolder())) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(movieFolder());
  return 0;
}

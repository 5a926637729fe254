/*
 * Measures how fast gdi::stretchDIBits copies a 640 x 480 bottom-up frame of 16 or 32 bits onto a
 * 32-bit top-down DIB section, at the same size or doubled. Frame holds the source bits and
 * header, while Target owns a memory DC with a bitmap selected into it. Each case builds both
 * once, outside the timed loop, so only the blit is measured.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "gdi/gdi.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// A 640 x 480 source frame of the given depth (bottom-up, as decoders hand frames over).
struct Frame {
  gdi::BitmapInfoHeader header{40, kWidth, kHeight, 1, 0, 0, 0, 0, 0, 0, 0};
  std::vector<std::uint8_t> bits;
  // 640 pixels times depth/8 bytes a row gives 1280 or 2560 bytes, both multiples of 4, so rows
  // need no padding; 16 bits give 614400 bytes in all.
  explicit Frame(int depth) : bits(std::size_t(kWidth) * kHeight * std::size_t(depth / 8)) {
    header.bitCount = std::uint16_t(depth);
    // The byte pattern wraps at 256: byte 37 holds 259 mod 256 = 3.
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = std::uint8_t(i * 7);
  }
};

// A 32-bit DIB section selected into a memory DC.
struct Target {
  gdi::Hdc dc = gdi::createCompatibleDC(0);
  gdi::Hbitmap bitmap = 0;
  gdi::Hgdiobj previous = 0;
  Target(int width, int height) {
    // The negative height makes the target top-down, unlike the frame.
    const gdi::BitmapInfoHeader header{40, width, -height, 1, 32, 0, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = gdi::createDIBSection(dc, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    previous = gdi::selectObject(dc, bitmap);
  }
  ~Target() {
    // The old object is selected back before the bitmap is deleted, so the bitmap is no longer in
    // the DC when it goes.
    gdi::selectObject(dc, previous);
    gdi::deleteObject(bitmap);
    gdi::deleteDC(dc);
  }
};

// Arguments: source depth, scale (1: 1:1, 2: onto 1280 x 960).
void StretchFrame(benchmark::State& state) {
  const Frame frame(int(state.range(0)));
  const int scale = int(state.range(1));
  Target target(kWidth * scale, kHeight * scale);
  for (auto _ : state)
    benchmark::DoNotOptimize(gdi::stretchDIBits(target.dc, 0, 0, kWidth * scale, kHeight * scale, 0, 0, kWidth,
                                                kHeight, frame.bits.data(), &frame.header, gdi::kDibRgbColors,
                                                gdi::kSrcCopy));
  // kIsRate divides the iteration count by the elapsed time.
  state.counters["blits/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// ArgsProduct gives four cases: 16 and 32 bits, each at scale 1 and 2.
BENCHMARK(StretchFrame)->ArgNames({"bits", "scale"})->ArgsProduct({{16, 32}, {1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace

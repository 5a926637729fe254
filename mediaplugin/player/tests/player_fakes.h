// Recording fakes of the player's seams.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "player/movie_player.h"

namespace cinebox::testing {

inline std::string mediaPath(const std::string& name) {
  // Test media are looked up under the directory named by QTML_TEST_MEDIA.
  return std::string(QTML_TEST_MEDIA) + "/" + name;
}

class FakeOwner : public PlayerOwner {
 public:
  // An empty name makes newMovieInstance return null, which tests use to open a player with no
  // movie.
  explicit FakeOwner(std::string movieFile = "bars.mov") : file(std::move(movieFile)) {}
  std::unique_ptr<qt::Movie> newMovieInstance() override {
    // Counted even when no movie is returned.
    ++moviesMade;
    return file.empty() ? nullptr : qt::Movie::openFile(mediaPath(file));
  }
  PlayerSettings settings() const override { return assetSettings; }
  // Null until a test sets memberCues. The player then reads cue points from it.
  const CuePointList* cuePoints() override { return memberCues.get(); }
  bool streams() const override { return false; }
  int32_t preloadRam() const override {
    // Counts each read. It is mutable because preloadRam is const.
    ++preloadAsked;
    return preloadRamValue;
  }
  // Records each player that asks its owner to forget it.
  void forgetPlayer(MoviePlayer& player) override { forgotten.push_back(&player); }

  std::string file;
  PlayerSettings assetSettings;
  std::unique_ptr<CuePointList> memberCues;
  int32_t preloadRamValue = 0;
  mutable int preloadAsked = 0;
  int moviesMade = 0;
  std::vector<MoviePlayer*> forgotten;
};

// Empties the player's event queue: (kind, a) of each event in order.
inline std::vector<std::pair<int, int32_t>> takeQueued(MoviePlayer& player) {
  std::vector<std::pair<int, int32_t>> queued;
  PlayerEvent event;
  while (player.events().remove(event) == 0) queued.emplace_back(event.kind, event.a);
  return queued;
}

class FakeSurface : public PlayerSurface {
 public:
  // Four bytes per pixel, so the buffer holds width × height × 4 bytes.
  explicit FakeSurface(const qt::Rect& r) : rect_(r), pixels_(size_t(rectWidth(r)) * rectHeight(r) * 4) {}
  qt::Rect rect() const override { return rect_; }
  qt::PixelTarget pixels() override {
    // Rows are packed with no padding: rowBytes is width × 4, at 32 bits per pixel.
    return {pixels_.data(), rectWidth(rect_) * 4, rectWidth(rect_), rectHeight(rect_), 32};
  }
  void fill(uint32_t color) override {
    filledWith = color;
    // Every pixel gets the colour with its top byte forced to 0xFF. filledWith keeps its initial
    // value until fill is first called.
    for (size_t i = 0; i < pixels_.size(); i += 4)
      *reinterpret_cast<uint32_t*>(&pixels_[i]) = 0xFF000000u | color;
  }
  uint32_t filledWith = 0xDEAD;

 private:
  qt::Rect rect_{};
  std::vector<uint8_t> pixels_;
};

// Nearest-pixel copy of `source` in `from` onto `dest` in `to` (32-bit pixels), cut to both.
inline void stretchCopy(const qt::PixelTarget& from, const qt::Rect& source, const qt::PixelTarget& to,
                        const qt::Rect& dest) {
  // Empty rectangles draw nothing, which also keeps the width and height divisors below from being
  // zero.
  if (qt::emptyRect(&source) || qt::emptyRect(&dest)) return;
  // Only pixels inside both dest and the target buffer are visited.
  for (int y = std::max<int>(dest.top, 0); y < std::min<int>(dest.bottom, to.height); ++y)
    for (int x = std::max<int>(dest.left, 0); x < std::min<int>(dest.right, to.width); ++x) {
      // Example: with dest 200 wide over a source 160 wide, x = dest.left + 100 maps to
      // source.left + 100 × 160 / 200 = source.left + 80. Integer division rounds toward zero.
      int sx = source.left + (x - dest.left) * qt::rectWidth(source) / qt::rectWidth(dest);
      int sy = source.top + (y - dest.top) * qt::rectHeight(source) / qt::rectHeight(dest);
      // Source points that fall outside the source buffer are skipped.
      if (sx < 0 || sy < 0 || sx >= from.width || sy >= from.height) continue;
      std::copy_n(from.base + size_t(sy) * from.rowBytes + sx * 4, 4,
                  to.base + size_t(y) * to.rowBytes + x * 4);
    }
}

class FakeDestination : public DrawDestination {
 public:
  std::unique_ptr<PlayerSurface> createSurface(const DrawTarget&, const qt::Rect& rect) override {
    // One entry per surface created, so tests can count creations.
    surfaceRects.push_back(rect);
    return std::make_unique<FakeSurface>(rect);
  }
  // Palette index i becomes the grey i, i, i, so 7 gives 0x070707.
  uint32_t resolveColour(uint8_t index) override { return 0x010101u * index; }
  void drawSurface(const DrawContext&, PlayerSurface& surface, const qt::Rect& source, const qt::Rect& dest,
                   int ink, const uint8_t colours[8]) override {
    draws.push_back({source, dest, ink, std::vector<uint8_t>(colours, colours + 8)});
    // Without a valid stage, draws are only recorded.
    if (stage.valid()) stretchCopy(surface.pixels(), source, stage, dest);
  }
  // With a stage, each draw copies (nearest pixel, ink ignored) onto it as the host would.
  qt::PixelTarget stage;
  struct Draw {
    qt::Rect source, dest;
    int ink;
    std::vector<uint8_t> colours;
  };
  std::vector<qt::Rect> surfaceRects;
  std::vector<Draw> draws;
};

}  // namespace cinebox::testing

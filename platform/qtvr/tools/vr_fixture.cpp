// The VR test movies: pano.mov (one panorama node with a trigger and a link hot spot that points
// back at the node itself) and tour.mov (two panoramas linked to each other). Each strip is a
// 720 x 240 picture, two pixels per degree, shown in a 320 x 240 box.
#include <cmath>

#include "av_fixture_writer.h"
#include "fixture_movie.h"
#include "qtvr/node_description.h"

namespace qt::fixture {
namespace {

constexpr int kStripWidth = 720, kStripHeight = 240, kBoxWidth = 320, kBoxHeight = 240;

// Twelve coloured sectors of 30 degrees, a darker line every 15 degrees of tilt, a white mark
// at pan 0 and the hot spots as filled rectangles with a black edge.
std::vector<uint8_t> panoramaStrip(int palette, const std::vector<qtvr::HotSpot>& hotSpots) {
  static constexpr uint8_t kSectors[2][3][3] = {{{200, 60, 40}, {40, 160, 60}, {50, 80, 200}},
                                                {{220, 170, 40}, {40, 170, 170}, {150, 60, 170}}};
  static constexpr uint8_t kHotSpot[2][3] = {{255, 255, 0}, {255, 0, 255}};
  std::vector<uint8_t> rgb(size_t(kStripWidth) * kStripHeight * 3);
  for (int y = 0; y < kStripHeight; ++y) {
    for (int x = 0; x < kStripWidth; ++x) {
      uint8_t* pixel = &rgb[(size_t(y) * kStripWidth + x) * 3];
      const uint8_t* base = kSectors[palette][(x / 60) % 3];
      int shade = (y % 30 == 0) ? 2 : 1;
      for (int c = 0; c < 3; ++c) pixel[c] = uint8_t(base[c] / shade + (x % 60) / 2);
      if (x < 4) pixel[0] = pixel[1] = pixel[2] = 255;
      for (size_t i = 0; i < hotSpots.size(); ++i) {
        const Rect& r = hotSpots[i].rect;
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
        bool edge = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
        for (int c = 0; c < 3; ++c) pixel[c] = edge ? 0 : kHotSpot[i % 2][c];
      }
    }
  }
  return rgb;
}

qtvr::Node panoramaNode(uint32_t id, uint16_t imageSample, std::vector<qtvr::HotSpot> hotSpots) {
  qtvr::Node node;
  node.id = id;
  node.type = fourCharCode("pano");
  node.imageSample = imageSample;
  node.defaultFov = 60, node.minFov = 20, node.maxFov = 90;
  node.minTilt = -20, node.maxTilt = 20;
  node.hotSpots = std::move(hotSpots);
  return node;
}

bool writeVrMovie(const std::filesystem::path& path, const qtvr::NodeDescription& nodes) {
  Fixture f;
  addPictureTrack(f, kStripWidth, kStripHeight, kBoxWidth, kBoxHeight);
  int palette = 0;
  for (const qtvr::Node& node : nodes.nodes)
    f.addSample((node.imageSample - 1) * kScale, kScale,
                encodePicture("png", kStripWidth, kStripHeight, panoramaStrip(palette++ % 2, node.hotSpots)));
  f.addTrack(fourCharCode("qtvr"), fourCharCode("qtvr"), {});
  f.addSample(0, uint32_t(nodes.nodes.size()) * kScale, qtvr::serializeNodeDescription(nodes));
  return f.write(path);
}

}  // namespace

bool writeVrMovies(const std::filesystem::path& dir) {
  using qtvr::kHotSpotLink, qtvr::kHotSpotTrigger;
  // Hot spot 1 sits just right of the view's centre at pan 0, hot spot 2 a quarter turn left.
  qtvr::NodeDescription pano{
      1,
      {panoramaNode(
          1, 1, {{1, kHotSpotTrigger, 0, {100, 20, 150, 80}}, {2, kHotSpotLink, 1, {90, 520, 160, 600}}})}};
  qtvr::NodeDescription tour{1,
                             {panoramaNode(1, 1, {{1, kHotSpotLink, 2, {90, 20, 150, 80}}}),
                              panoramaNode(2, 2, {{1, kHotSpotLink, 1, {90, 20, 150, 80}}})}};
  return writeVrMovie(dir / "pano.mov", pano) && writeVrMovie(dir / "tour.mov", tour);
}

}  // namespace qt::fixture

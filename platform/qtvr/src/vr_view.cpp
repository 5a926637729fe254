// What the view shows: the current node's picture cropped by pan, tilt and field of view into the
// movie box, and where box points and hot spots fall on that picture.
#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/frame.h>
}

#include "quicktime/frame_decoder.h"
#include "vr_instance.h"

namespace qtvr {
namespace {

// Never below 1, so the view's divisions by box size cannot divide by zero for an empty or
// inverted box.
int boxWidth(const qt::Rect& box) {
  return std::max(1, box.right - box.left);
}
int boxHeight(const qt::Rect& box) {
  return std::max(1, box.bottom - box.top);
}

// 32-bit rows get blue, green and red copied, then opaque alpha. Other depths are packed five bits
// per channel with red highest, so pure red gives 31 << 10 = 0x7C00, stored in host byte order.
void storePixel(const qt::PixelTarget& target, int x, int y, const uint8_t* bgra) {
  uint8_t* row = target.base + size_t(y) * size_t(target.rowBytes);
  if (target.depth == 32) {
    std::copy(bgra, bgra + 3, row + x * 4);
    row[x * 4 + 3] = 0xFF;
  } else {
    uint16_t value = uint16_t((bgra[2] >> 3) << 10 | (bgra[1] >> 3) << 5 | bgra[0] >> 3);
    std::copy_n(reinterpret_cast<const uint8_t*>(&value), 2, row + x * 2);
  }
}

}  // namespace

// The column comes from pan: 12 columns at pan 95 gives 3.17, rounded to 3. The row counts down
// from maxTilt: with 2 rows and tilt limits -30 to 30, tilt 30 gives row 0 and -30 gives row 1.
// The result is a 0-based sample index, so imageSample 3 at row 1, column 3 gives 2 + 12 + 3 = 17.
int VrInstance::objectFrameIndex() const {
  const Node& node = *current_;
  int column = int(std::lround(pan() / 360.0 * node.columns)) % node.columns;
  double tiltSpan = std::max(1.0f, node.maxTilt - node.minTilt);
  int row = node.rows > 1 ? int(std::lround((node.maxTilt - tilt()) / tiltSpan * (node.rows - 1))) : 0;
  return node.imageSample - 1 + std::clamp(row, 0, node.rows - 1) * node.columns + column;
}

// Decoded pictures are cached by sample index for the instance's life. A failed decode caches
// nothing, so the next call tries again.
const VrInstance::Picture* VrInstance::picture() {
  int index = current_->type == kQTVRObjectType ? objectFrameIndex() : current_->imageSample - 1;
  auto cached = pictures_.find(index);
  if (cached != pictures_.end()) return &cached->second;
  const auto& samples = imageTrack_.description().samples;
  qt::FrameDecoder* decoder = movie_.decoderFor(imageTrack_);
  if (index < 0 || size_t(index) >= samples.size() || !decoder) return nullptr;
  const AVFrame* frame = decoder->frameAt(samples[size_t(index)].decodeTime);
  if (!frame) return nullptr;
  Picture decoded{frame->width, frame->height,
                  std::vector<uint8_t>(size_t(frame->width) * frame->height * 4)};
  qt::PixelTarget pixels{decoded.bgra.data(), frame->width * 4, frame->width, frame->height, 32};
  // The rect is top, left, bottom, right, covering the whole frame.
  qt::FrameDecoder::draw(*frame, pixels, {0, 0, int16_t(frame->height), int16_t(frame->width)}, nullptr);
  return &pictures_.emplace(index, std::move(decoded)).first->second;
}

// An object frame is centred, with its height fitted to the box and no wrapping. A panorama strip
// spans 360 degrees across its width: width 3600 at pan 90 gives -900, wrapped to 2700. A field of
// view of 60 shows 600 strip pixels over a 300-pixel box, giving scale 2.0. Without a picture, the
// box size stands in.
VrInstance::ViewMapping VrInstance::mapping() {
  qt::Rect box = movie_.box();
  const Picture* shown = picture();
  int width = shown ? shown->width : boxWidth(box), height = shown ? shown->height : boxHeight(box);
  if (current_->type == kQTVRObjectType)
    return {width / 2.0, height / 2.0, double(height) / boxHeight(box), box, width, false};
  double pixelsPerDegree = width / 360.0;
  double centreX = std::fmod(-pan() * pixelsPerDegree, double(width));
  if (centreX < 0) centreX += width;
  return {centreX,
          height / 2.0 - tilt() * pixelsPerDegree,
          fieldOfView() * pixelsPerDegree / boxHeight(box),
          box,
          width,
          true};
}

// Uses the caller's box rather than the movie's and writes only where the box overlaps the target.
// Pixel centres (+0.5) are mapped; rows clamp, and columns wrap on a strip or clamp on an object.
// With no picture it returns false and writes nothing.
bool VrInstance::drawView(const qt::PixelTarget& target, const qt::Rect& box, const qt::Region* clip) {
  const Picture* shown = picture();
  if (!shown) return false;
  ViewMapping view = mapping();
  view.box = box;
  int left = std::max<int>(box.left, 0), right = std::min<int>(box.right, target.width);
  int top = std::max<int>(box.top, 0), bottom = std::min<int>(box.bottom, target.height);
  for (int y = top; y < bottom; ++y) {
    double sourceY = view.centreY + (y - box.top - boxHeight(box) / 2.0 + 0.5) * view.scale;
    int row = std::clamp(int(std::floor(sourceY)), 0, shown->height - 1);
    for (int x = left; x < right; ++x) {
      if (clip && !clip->contains(y, x)) continue;
      double sourceX = view.centreX + (x - box.left - boxWidth(box) / 2.0 + 0.5) * view.scale;
      int column = int(std::floor(sourceX));
      column = view.wraps ? ((column % shown->width) + shown->width) % shown->width
                          : std::clamp(column, 0, shown->width - 1);
      storePixel(target, x, y, &shown->bgra[(size_t(row) * shown->width + column) * 4]);
    }
  }
  return true;
}

// Maps the point the same way drawView maps pixels and returns the first enabled hot spot whose
// picture rect holds it, with right and bottom excluded. Points outside the box give 0.
uint32_t VrInstance::hotSpotAt(qt::Point point) {
  ViewMapping view = mapping();
  if (point.h < view.box.left || point.h >= view.box.right || point.v < view.box.top ||
      point.v >= view.box.bottom)
    return 0;
  double x = view.centreX + (point.h - view.box.left - boxWidth(view.box) / 2.0 + 0.5) * view.scale;
  double y = view.centreY + (point.v - view.box.top - boxHeight(view.box) / 2.0 + 0.5) * view.scale;
  int column = int(std::floor(x)), row = int(std::floor(y));
  if (view.wraps) column = ((column % view.width) + view.width) % view.width;
  for (const HotSpot& spot : current_->hotSpots)
    if (hotSpotEnabled(spot.id) && column >= spot.rect.left && column < spot.rect.right &&
        row >= spot.rect.top && row < spot.rect.bottom)
      return spot.id;
  return 0;
}

// The region is cleared first, so every return leaves it empty unless it is set below. Width 3600,
// centreX 100 and a spot centred at 3500 give a shift of round(-0.94) × 3600 = -3600, placing the
// spot at -100. The spot is clipped to the box, and an empty result still returns kQTVRNoErr.
qt::OSErr VrInstance::hotSpotRegion(uint32_t id, qt::Region& region) {
  region = qt::Region();
  const HotSpot* spot = findHotSpot(id);
  if (!spot) return kQTVRHotSpotNotFound;
  ViewMapping view = mapping();
  // A strip wraps: take the copy of the hot spot nearest the view's centre.
  double left = spot->rect.left, right = spot->rect.right;
  if (view.wraps) {
    double shift = std::round((view.centreX - (left + right) / 2.0) / view.width) * view.width;
    left += shift, right += shift;
  }
  auto toBoxH = [&](double x) {
    return int(std::lround((x - view.centreX) / view.scale + boxWidth(view.box) / 2.0)) + view.box.left;
  };
  auto toBoxV = [&](double y) {
    return int(std::lround((y - view.centreY) / view.scale + boxHeight(view.box) / 2.0)) + view.box.top;
  };
  qt::Rect rect{int16_t(std::max<int>(toBoxV(spot->rect.top), view.box.top)),
                int16_t(std::max<int>(toBoxH(left), view.box.left)),
                int16_t(std::min<int>(toBoxV(spot->rect.bottom), view.box.bottom)),
                int16_t(std::min<int>(toBoxH(right), view.box.right))};
  if (rect.top < rect.bottom && rect.left < rect.right) region = qt::Region(rect);
  return kQTVRNoErr;
}

}  // namespace qtvr

// Pictures of one pixel image, and drawing them into the current port.
#include "quicktime/picture.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <cstring>

#include "quicktime/frame_decoder.h"
#include "quicktime/memory.h"
#include "quicktime/movie_types.h"
#include "quicktime/quickdraw.h"

namespace qt {
namespace {

// The block: QuickDraw's header, then our pixel image.
struct PixelPicture {
  Picture header;
  std::int16_t reserved;
  OSType format;  // k32BGRAPixelFormat
  std::int32_t width, height;
};
constexpr long kBytesPerPixel = 4;

// Accepts a handle only if it is large enough for the header, holds the BGRA format with positive
// dimensions within kMaxPicturePixels, and has at least width × height × 4 bytes after the header.
const PixelPicture* validPicture(PicHandle picture) {
  if (!picture || !*picture) return nullptr;
  const long size = getHandleSize(reinterpret_cast<Handle>(picture));
  if (size < long(sizeof(PixelPicture))) return nullptr;
  const auto* body = reinterpret_cast<const PixelPicture*>(*picture);
  const bool sane = body->format == k32BGRAPixelFormat && body->width > 0 && body->height > 0 &&
                    (long long)body->width * body->height <= kMaxPicturePixels;
  const bool complete =
      sane && size - long(sizeof(PixelPicture)) >= long(body->width) * body->height * kBytesPerPixel;
  return complete ? body : nullptr;
}

}  // namespace

PicHandle newPixelPicture(const Rect& frame, int width, int height, const std::uint8_t* pixels,
                          long rowBytes) {
  if (width <= 0 || height <= 0 || (long long)width * height > kMaxPicturePixels) return nullptr;
  // Rows are stored packed without padding: a width of 100 takes 400 bytes a row.
  const long imageRow = width * kBytesPerPixel;
  const long size = long(sizeof(PixelPicture)) + imageRow * height;
  Handle block = newHandle(size);
  if (!block) return nullptr;
  auto* body = reinterpret_cast<PixelPicture*>(*block);
  // The header's size field keeps only the low 16 bits of the block size.
  body->header = {std::int16_t(size & 0xFFFF), frame};
  body->format = k32BGRAPixelFormat;
  body->width = width;
  body->height = height;
  // The image starts right after the fixed part of the block.
  auto* image = reinterpret_cast<std::uint8_t*>(body + 1);
  // rowBytes is the stride of the caller's pixels and may exceed imageRow. Null pixels leave the
  // image as newHandle returned it.
  if (pixels)
    for (int y = 0; y < height; ++y)
      std::memcpy(image + y * imageRow, pixels + y * rowBytes, size_t(imageRow));
  return reinterpret_cast<PicHandle>(block);
}

void drawPicture(PicHandle picture, const Rect* destination) {
  const PixelPicture* body = validPicture(picture);
  CGrafPtr port = nullptr;
  getGWorld(&port, nullptr);
  const PixMapHandle pixels = getPortPixMap(port);
  // Nothing is drawn for an invalid picture, a missing destination, or pixels that cannot be
  // locked.
  if (!body || !destination || !lockPixels(pixels)) return;
  const PixMap& map = **pixels;
  Rect bounds{};
  getPortBounds(port, &bounds);
  const PixelTarget target{reinterpret_cast<std::uint8_t*>(map.baseAddr), int(map.rowBytes),
                           rectWidth(bounds), rectHeight(bounds), map.pixelSize};
  // The picture's pixels, seen by the scaler as a frame it decoded.
  AVFrame* frame = av_frame_alloc();
  if (!frame) return;
  frame->format = AV_PIX_FMT_BGRA;
  frame->width = body->width;
  frame->height = body->height;
  // The frame borrows the handle's bytes. It has no buffer references, so av_frame_free releases
  // only the frame itself.
  frame->data[0] = const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(body + 1));
  frame->linesize[0] = int(body->width * kBytesPerPixel);
  // The destination is given in port coordinates and is shifted by the port's top-left corner into
  // buffer coordinates.
  FrameDecoder::draw(*frame, target, movedRect(*destination, -bounds.left, -bounds.top), nullptr);
  av_frame_free(&frame);
}

void killPicture(PicHandle picture) {
  disposeHandle(reinterpret_cast<Handle>(picture));
}

}  // namespace qt

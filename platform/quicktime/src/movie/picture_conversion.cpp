#include "picture_conversion.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qt {
namespace {

// Room past each row and after the last for the widest block libswscale writes at once.
constexpr int kPadPixels = 64;
constexpr int kRowAlign = 64;
constexpr std::size_t kCanaryBytes = 64;
constexpr uint8_t kCanary = 0xA5;

bool isYuv(AVPixelFormat format) {
  const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(format);
  return description && !(description->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) &&
         description->nb_components >= 3;
}

bool isFullRangeFormat(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
      return true;
    default:
      return false;
  }
}

// The stream's colour matrix; one that says nothing is BT.601 at standard-definition sizes and
// BT.709 above them, as encoders write them.
int colorspaceOf(const AVFrame& frame) {
  switch (frame.colorspace) {
    case AVCOL_SPC_BT709:
      return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
      return SWS_CS_FCC;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
      return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M:
      return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return SWS_CS_BT2020;
    default:
      return frame.width <= 1024 && frame.height <= 576 ? SWS_CS_ITU601 : SWS_CS_ITU709;
  }
}

}  // namespace

PictureConversion::~PictureConversion() {
  sws_freeContext(scaler_);
  av_free(pixels_);
}

bool PictureConversion::reserve(int width, int height, int bytesPerPixel) {
  rowBytes_ = (width + kPadPixels) * bytesPerPixel;
  rowBytes_ = (rowBytes_ + kRowAlign - 1) / kRowAlign * kRowAlign;
  const std::size_t needed = std::size_t(rowBytes_) * std::size_t(height + 1);
  if (needed > capacity_) {
    av_free(pixels_);
    pixels_ = static_cast<uint8_t*>(av_malloc(needed + kCanaryBytes));
    capacity_ = pixels_ ? needed : 0;
    if (!pixels_) return false;
  }
  std::memset(pixels_ + capacity_, kCanary, kCanaryBytes);
  return true;
}

void PictureConversion::checkCanary() const {
  const uint8_t* canary = pixels_ + capacity_;
  if (std::all_of(canary, canary + kCanaryBytes, [](uint8_t b) { return b == kCanary; })) return;
  // Memory next to the picture may be damaged already: going on could corrupt what the user keeps.
  std::fprintf(stderr, "qtml: a picture conversion wrote past its buffer\n");
  std::abort();
}

bool PictureConversion::convert(const AVFrame& frame, int width, int height, int depth) {
  const AVPixelFormat source = AVPixelFormat(frame.format);
  const AVPixelFormat target = depth == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_RGB555;
  // The scaler is kept for as long as the sizes and formats stay. Not libswscale's cache: it
  // compares the flags the scaler ended up with (full chroma interpolation is added for 4:4:4
  // sources), so it would make a fresh scaler, in libswscale's default colours, for every frame.
  const std::array<int, 6> shape{frame.width, frame.height, int(source), width, height, int(target)};
  if (!scaler_ || shape != shape_) {
    sws_freeContext(scaler_);
    scaler_ = sws_getContext(frame.width, frame.height, source, width, height, target, SWS_POINT, nullptr,
                             nullptr, nullptr);
    shape_ = shape;
    colorspace_ = range_ = -1;
  }
  if (!scaler_ || !reserve(width, height, depth / 8)) return false;
  if (isYuv(source)) {
    const int colorspace = colorspaceOf(frame);
    const int range = frame.color_range == AVCOL_RANGE_JPEG || isFullRangeFormat(source) ? 1 : 0;
    int *inverse = nullptr, *table = nullptr;
    int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if ((colorspace != colorspace_ || range != range_) &&
        sws_getColorspaceDetails(scaler_, &inverse, &sourceRange, &table, &targetRange, &brightness,
                                 &contrast, &saturation) >= 0) {
      sws_setColorspaceDetails(scaler_, sws_getCoefficients(colorspace), range, table, targetRange,
                               brightness, contrast, saturation);
      colorspace_ = colorspace, range_ = range;
    }
  }
  uint8_t* planes[4] = {pixels_};
  int strides[4] = {rowBytes_};
  const int rows = sws_scale(scaler_, frame.data, frame.linesize, 0, frame.height, planes, strides);
  checkCanary();
  return rows > 0;
}

}  // namespace qt

#include "mask_image.h"

#include <cstring>
#include <vector>

#include <gdi/gdi.h>
#include <quicktime/quickdraw.h>

#include "host/global_memory.h"
#include "member_media.h"
#include "offscreen_surface.h"
#include "startup.h"

namespace cinebox {

namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

bool knownBitCount(std::uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The current port for a while, put back when the scope ends.
class PortScope {
 public:
  explicit PortScope(qt::GWorldPtr world) {
    qt::getGWorld(&savedPort_, &savedDevice_);
    qt::setGWorld(world, nullptr);
  }
  ~PortScope() { qt::setGWorld(savedPort_, savedDevice_); }
  PortScope(const PortScope&) = delete;
  PortScope& operator=(const PortScope&) = delete;

 private:
  qt::CGrafPtr savedPort_ = nullptr;
  qt::GDHandle savedDevice_ = nullptr;
};

}  // namespace

std::optional<DibLayout> CheckPackedDib(const void* block, std::size_t size) {
  if (!block || size < 4) return std::nullopt;
  std::uint32_t headerSize = 0;
  std::memcpy(&headerSize, block, 4);
  DibLayout layout{};
  std::uint32_t coloursUsed = 0;
  std::size_t entryBytes = 4;
  if (headerSize == kCoreHeaderSize && size >= kCoreHeaderSize) {
    gdi::BitmapCoreHeader core;
    std::memcpy(&core, block, sizeof core);
    layout.width = core.width, layout.height = core.height, layout.bitCount = core.bitCount;
    entryBytes = 3;
  } else if (headerSize >= kInfoHeaderSize && headerSize <= size) {
    gdi::BitmapInfoHeader info;
    std::memcpy(&info, block, sizeof info);
    if (info.compression != gdi::kBiRgb) return std::nullopt;
    layout.width = info.width, layout.height = info.height, layout.bitCount = info.bitCount;
    coloursUsed = info.clrUsed;
  } else {
    return std::nullopt;
  }
  if (layout.width <= 0 || layout.height <= 0 || layout.width > kLargestDibSide ||
      layout.height > kLargestDibSide || !knownBitCount(std::uint32_t(layout.bitCount)))
    return std::nullopt;
  const std::uint64_t fullTable = layout.bitCount <= 8 ? std::uint64_t(1) << layout.bitCount : 0;
  if (layout.bitCount <= 8 && coloursUsed > fullTable) return std::nullopt;
  const std::uint64_t entries = coloursUsed ? coloursUsed : fullTable;
  const std::uint64_t rowBytes = (std::uint64_t(layout.width) * std::uint64_t(layout.bitCount) + 31) / 32 * 4;
  const std::uint64_t table = entries * entryBytes;
  const std::uint64_t pixels = rowBytes * std::uint64_t(layout.height);
  if (headerSize + table + pixels > size) return std::nullopt;
  layout.headerSize = headerSize;
  layout.tableBytes = std::size_t(table);
  layout.pixelBytes = std::size_t(pixels);
  layout.bits = static_cast<const std::uint8_t*>(block) + headerSize + table;
  return layout;
}

OffscreenSurface* RenderPackedDib(const void* block, std::size_t size, std::int32_t depth) {
  const std::optional<DibLayout> layout = CheckPackedDib(block, size);
  if (!layout) return nullptr;
  const qt::Rect box{0, 0, std::int16_t(layout->height), std::int16_t(layout->width)};
  OffscreenSurface* surface =
      CreateSurface(kSurfaceGraphicsWorld | kSurfaceDib | kSurfaceOwnsGdi, box, depth);
  if (!surface) return nullptr;
  // The erase and invert cover whole 32-pixel words, as 1-bit rows are stored.
  qt::Rect widened = box;
  widened.right = std::int16_t((layout->width + 31) / 32 * 32);
  {
    PortScope port(surface->graphicsWorld);
    qt::eraseRect(&widened);
  }
  gdi::stretchDIBits(surface->memoryDC, 0, 0, layout->width, layout->height, 0, 0, layout->width,
                     layout->height, layout->bits, block, gdi::kDibRgbColors, gdi::kSrcCopy);
  {
    PortScope port(surface->graphicsWorld);
    qt::invertRect(&widened);
  }
  return surface;
}

std::shared_ptr<qt::Region> MaskRegionFromPackedDib(const void* block, std::size_t size) {
  OffscreenSurface* surface = RenderPackedDib(block, size, 1);
  if (!surface) return nullptr;
  std::shared_ptr<qt::Region> region;
  if (const std::optional<gdi::DibView> view = gdi::dibView(surface->dibBitmap)) {
    // Rows top first, whichever way the section stores them.
    const int rowBytes = (view->width + 31) / 32 * 4;
    std::vector<std::uint8_t> rows(std::size_t(rowBytes) * std::size_t(view->height));
    for (int y = 0; y < view->height; ++y)
      std::memcpy(rows.data() + std::size_t(y) * rowBytes, view->topRow + y * view->rowStep,
                  std::size_t(rowBytes));
    const qt::Rect bounds{0, 0, surface->rect.bottom, surface->rect.right};
    region = std::make_shared<qt::Region>(qt::Region::fromBitMap(rows.data(), rowBytes, bounds));
  }
  DestroySurface(surface);
  return region;
}

namespace {

// The packed DIB a kind-0 host gives for a member number, as a global memory block (0: none).
host::HGLOBAL kindZeroPicture(std::int32_t number) {
  modlet::HostCallback* callback = SharedCallback();
  void* out = nullptr;
  if (!callback || callback->ops->queryInterface(callback, &modlet::kIidHostKindZero, &out) != modlet::kOk)
    return 0;
  auto* kindZero = static_cast<modlet::HostKindZero*>(out);
  modlet::HostKindZeroStage* stage = nullptr;
  void* picture = nullptr;
  if (kindZero->ops->stage(kindZero, &stage) == modlet::kOk && stage) {
    stage->ops->memberPicture(stage, &picture, 0, std::uintptr_t(number));
    stage->ops->release(stage);
  }
  kindZero->ops->release(kindZero);
  return reinterpret_cast<host::HGLOBAL>(picture);
}

}  // namespace

std::shared_ptr<qt::Region> BuildMaskRegion(const MemberMedia& member) {
  if (!member.flag(kFlagMaskMember) || HostKind() != kHostKindZero || member.maskMemberNumber() == 0)
    return nullptr;
  const host::HGLOBAL block = kindZeroPicture(member.maskMemberNumber());
  if (!block) return nullptr;
  std::shared_ptr<qt::Region> region;
  if (const void* bytes = host::GlobalLock(block)) {
    region = MaskRegionFromPackedDib(bytes, host::GlobalSize(block));
    host::GlobalUnlock(block);
  }
  host::GlobalFree(block);
  return region;
}

}  // namespace cinebox

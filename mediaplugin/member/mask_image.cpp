/*
 * Validates packed DIB blocks, draws them into offscreen surfaces, and turns 1-bit drawings into
 * regions used as masks. In BuildMaskRegion, MaskPicture first gets the mask member's picture from
 * the host. RenderPackedDib then checks the block and draws it at depth 1. regionOfSurface
 * collects the set pixels, and moveByRegPoint shifts the region by the member's registration
 * point. The surface and the host objects are released before the region is returned.
 */
#include "member/mask_image.h"

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <gdi/gdi.h>
#include <quicktime/quickdraw.h>

#include "frame/offscreen_surface.h"
#include "frame/plugin_context.h"
#include "frame/symbol_table.h"
#include "host/global_memory.h"
#include "member/cast_access.h"
#include "member/member_media.h"

namespace cinebox {

namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

bool knownBitCount(std::uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

// Accepts a core header of exactly 12 bytes, or an uncompressed info header of at least 40 bytes
// that lies within the block. Each side must be positive and at most kLargestDibSide, with a known
// bit count. For example, a 10 by 3 1-bit image with an info header has 4-byte rows, 12 pixel
// bytes and a colour table of 2 times 4 bytes, so it needs at least 60 bytes.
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
  // Only depths up to 8 have an implied full colour table (1 shifted left by the bit count);
  // deeper images get a table only from clrUsed.
  const std::uint64_t fullTable = layout.bitCount <= 8 ? std::uint64_t(1) << layout.bitCount : 0;
  if (layout.bitCount <= 8 && coloursUsed > fullTable) return std::nullopt;
  const std::uint64_t entries = coloursUsed ? coloursUsed : fullTable;
  // Rows are padded to whole 32-bit words: a width of 10 at 1 bit gives (10+31)/32*4 = 4 bytes.
  const std::uint64_t rowBytes = (std::uint64_t(layout.width) * std::uint64_t(layout.bitCount) + 31) / 32 * 4;
  const std::uint64_t table = entries * entryBytes;
  const std::uint64_t pixels = rowBytes * std::uint64_t(layout.height);
  // The sums are 64-bit and the sides are bounded, so a bogus header cannot wrap the total below
  // the block size.
  if (headerSize + table + pixels > size) return std::nullopt;
  layout.headerSize = headerSize;
  layout.tableBytes = std::size_t(table);
  layout.pixelBytes = std::size_t(pixels);
  // The pixels start after the header and the colour table.
  layout.bits = static_cast<const std::uint8_t*>(block) + headerSize + table;
  return layout;
}

// Makes a surface the size of the image at the given depth. It erases the surface, copies the DIB
// in, and then inverts it. The result is null when the block fails the check or no surface is
// made; the caller destroys the surface.
OffscreenSurface* RenderPackedDib(const PluginContext& context, const void* block, std::size_t size,
                                  std::int32_t depth) {
  const std::optional<DibLayout> layout = CheckPackedDib(block, size);
  if (!layout) return nullptr;
  const qt::Rect box{0, 0, std::int16_t(layout->height), std::int16_t(layout->width)};
  OffscreenSurface* surface =
      CreateSurface(context, kSurfaceGraphicsWorld | kSurfaceDib | kSurfaceOwnsGdi, box, depth);
  if (!surface) return nullptr;
  // The erase and invert cover whole 32-pixel words, as 1-bit rows are stored.
  qt::Rect widened = box;
  // The width is rounded up to a multiple of 32; for example, 10 becomes 32.
  widened.right = std::int16_t((layout->width + 31) / 32 * 32);
  {
    PortScope port(surface->graphicsWorld);
    qt::eraseRect(&widened);
  }
  // The block itself is passed as the bitmap info, since it begins with the header and the colour
  // table.
  gdi::stretchDIBits(surface->memoryDC, 0, 0, layout->width, layout->height, 0, 0, layout->width,
                     layout->height, layout->bits, block, gdi::kDibRgbColors, gdi::kSrcCopy);
  {
    PortScope port(surface->graphicsWorld);
    // The whole widened box is inverted after the copy, so pixels the DIB left clear become set,
    // and the reverse.
    qt::invertRect(&widened);
  }
  return surface;
}

namespace {

// The region of the set pixels of a 1-bit surface, origin at its top left; null when unreadable.
std::shared_ptr<qt::Region> regionOfSurface(const OffscreenSurface& surface) {
  const std::optional<gdi::DibView> view = gdi::dibView(surface.dibBitmap);
  if (!view) return nullptr;
  // Rows top first, whichever way the section stores them.
  const int rowBytes = (view->width + 31) / 32 * 4;
  std::vector<std::uint8_t> rows(std::size_t(rowBytes) * std::size_t(view->height));
  for (int y = 0; y < view->height; ++y)
    std::memcpy(rows.data() + std::size_t(y) * rowBytes, view->topRow + y * view->rowStep,
                std::size_t(rowBytes));
  // The bounds take the surface's bottom and right, with the origin at its top left.
  const qt::Rect bounds{0, 0, surface.rect.bottom, surface.rect.right};
  return std::make_shared<qt::Region>(qt::Region::fromBitMap(rows.data(), rowBytes, bounds));
}

// The packed DIB a kind-0 host gives for a member number, as a global memory block (0: none).
host::HGLOBAL kindZeroPicture(modlet::HostCallback* callback, std::int32_t number) {
  void* out = nullptr;
  // A host without the kind-0 interface gives 0. A failed stage request also gives 0, since
  // picture stays null.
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

// The mask member's picture as its host hands it over: a locked global memory block holding a
// packed DIB, given back the host's way when this goes. A kind-0 host gives the picture of the
// mask member's number; a kind-1 host the #Image media, as #winDIB, of the member the stored id
// names, whose object this holds too.
class MaskPicture {
 public:
  // A kind-0 host is asked only when the member number is nonzero. On a scripting host, a missing
  // member or a failed media request leaves bytes null; the destructor then releases whatever was
  // obtained.
  explicit MaskPicture(const MemberMedia& member) {
    const PluginContext& context = member.context();
    if (context.hostKind() == kHostKindZero && member.maskMemberNumber() != 0) {
      kindZeroBlock_ = kindZeroPicture(context.callback(), member.maskMemberNumber());
      lock(kindZeroBlock_);
    } else if (context.hostKind() == kHostKindScripting) {
      cast_.emplace(context.callback());
      if (cast_->memberOfId(member.maskMemberId(), &member_) != modlet::kOk || !member_) return;
      modlet::HostMembers* members = cast_->members();
      const modlet::Symbol* symbols = context.symbols();
      if (members->ops->mediaRequest(members, symbols[kSymImage], symbols[kSymWinDIB], &request_) ==
              modlet::kOk &&
          member_->ops->media(member_, &request_) == modlet::kOk)
        lock(host::HGLOBAL(request_.media));
    }
  }
  ~MaskPicture() {
    // The block unlocked is the same one that was locked: the kind-0 block if there is one,
    // otherwise the requested media.
    if (bytes_) host::GlobalUnlock(kindZeroBlock_ ? kindZeroBlock_ : host::HGLOBAL(request_.media));
    if (kindZeroBlock_) host::GlobalFree(kindZeroBlock_);
    // Only the scripting path fills request_, so cast_ is engaged whenever media has to be
    // released.
    if (request_.media) cast_->members()->ops->releaseMedia(cast_->members(), &request_);
    if (member_) member_->ops->release(member_);
  }
  MaskPicture(const MaskPicture&) = delete;
  MaskPicture& operator=(const MaskPicture&) = delete;

  const void* bytes() const { return bytes_; }
  std::size_t size() const { return size_; }
  // The mask member's object, now the caller's to release (null on a kind-0 host).
  modlet::HostMember* takeMember() { return std::exchange(member_, nullptr); }

 private:
  void lock(host::HGLOBAL block) {
    // A null block, or a failed lock, leaves size at 0.
    bytes_ = block ? host::GlobalLock(block) : nullptr;
    size_ = bytes_ ? host::GlobalSize(block) : 0;
  }

  std::optional<CastAccess> cast_;
  modlet::HostMember* member_ = nullptr;
  modlet::HostMediaRequest request_{};
  host::HGLOBAL kindZeroBlock_ = 0;
  const void* bytes_ = nullptr;
  std::size_t size_ = 0;
};

// Moves the region so that the mask member's registration point lies at the origin; a member that
// answers no point leaves it where it is.
void moveByRegPoint(const PluginContext& context, qt::Region& region, modlet::HostMember* member) {
  // A registration point of (16,8), for example, moves the region by (-16,-8). The value is
  // released even when the property lookup failed, since it started out empty.
  modlet::HostValues* values = context.values();
  modlet::HostValue value{};
  modlet::HostPoint point{};
  if (values && member->ops->property(member, context.symbols()[kSymRegPoint], &value) == modlet::kOk &&
      values->ops->toPoint(values, &value, &point) == modlet::kOk)
    region.offset(-point.h, -point.v);
  if (values) values->ops->releaseValue(values, &value);
}

}  // namespace

std::shared_ptr<qt::Region> MaskRegionFromPackedDib(const PluginContext& context, const void* block,
                                                    std::size_t size) {
  OffscreenSurface* surface = RenderPackedDib(context, block, size, 1);
  if (!surface) return nullptr;
  std::shared_ptr<qt::Region> region = regionOfSurface(*surface);
  DestroySurface(context, surface);
  return region;
}

// The member is handed to the caller only when a surface was drawn; otherwise MaskPicture's
// destructor releases it.
OffscreenSurface* RenderMaskImage(const MemberMedia& member, std::int32_t depth,
                                  modlet::HostMember** maskMember) {
  *maskMember = nullptr;
  MaskPicture picture(member);
  OffscreenSurface* surface =
      picture.bytes() ? RenderPackedDib(member.context(), picture.bytes(), picture.size(), depth) : nullptr;
  if (surface) *maskMember = picture.takeMember();
  return surface;
}

std::shared_ptr<qt::Region> BuildMaskRegion(const MemberMedia& member) {
  // A member without the mask member flag gets no region at all.
  if (!member.flag(kFlagMaskMember)) return nullptr;
  modlet::HostMember* maskMember = nullptr;
  OffscreenSurface* surface = RenderMaskImage(member, 1, &maskMember);
  if (!surface) return nullptr;
  std::shared_ptr<qt::Region> region = regionOfSurface(*surface);
  // On a kind-0 host maskMember is null, so the region keeps its top-left origin.
  if (region && maskMember) moveByRegPoint(member.context(), *region, maskMember);
  if (maskMember) maskMember->ops->release(maskMember);
  DestroySurface(member.context(), surface);
  return region;
}

}  // namespace cinebox

// The mask image: a region made from another member's picture (a packed DIB the host hands over)
// that the players clip the movie with. Headers are checked against the block before any pixel
// is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include <host/modlet_abi.h>
#include <quicktime/region.h>

namespace cinebox {

class MemberMedia;
class PluginContext;
struct OffscreenSurface;

// Where the pixels of a checked packed DIB lie.
struct DibLayout {
  std::int32_t width;
  std::int32_t height;
  std::int32_t bitCount;
  std::size_t headerSize;
  std::size_t tableBytes;
  std::size_t pixelBytes;
  const std::uint8_t* bits;
};
inline constexpr std::int32_t kLargestDibSide = 0x7FFF;  // rectangles here are 16-bit

// The layout of a packed DIB (header, colour table, pixels) of `size` bytes, or nothing when the
// header is not one this platform draws or the block is too small for what it announces.
std::optional<DibLayout> CheckPackedDib(const void* block, std::size_t size);

// The picture drawn into a fresh surface of `depth` bits, or null.
OffscreenSurface* RenderPackedDib(const PluginContext& context, const void* block, std::size_t size,
                                  std::int32_t depth);

// The region of the picture's dark pixels, origin at its top left; null when nothing can be made.
std::shared_ptr<qt::Region> MaskRegionFromPackedDib(const PluginContext& context, const void* block,
                                                    std::size_t size);

// The mask member's picture drawn into a fresh surface of `depth` bits, or null. On a kind-1 host
// `maskMember` receives the mask member's object, which the caller releases.
OffscreenSurface* RenderMaskImage(const MemberMedia& member, std::int32_t depth,
                                  modlet::HostMember** maskMember);

// The member's mask region built from its mask member's picture: on a kind-0 host the picture of
// the mask member's number, on a kind-1 host the stored member's, moved by its registration point.
// Null without a mask member or when no region can be made.
std::shared_ptr<qt::Region> BuildMaskRegion(const MemberMedia& member);

}  // namespace cinebox

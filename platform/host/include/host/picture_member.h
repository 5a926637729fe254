// Picture members from image files: the packed DIB (40-byte header, colour table, bottom-up rows)
// a host hands out as a member's #Image media in #winDIB form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// 1 bit per pixel (black, white) when the picture holds only black and white, else 8 bits with
// the picture's own colours (reduced to 256 when it has more). Transparent parts count as white.
// Nothing when the file cannot be read as a picture.
std::optional<std::vector<std::uint8_t>> PackedDibFromImageFile(const std::string& path);

}  // namespace host

// The registration class ModletRegistrar and what it writes into the host's registry.
#pragma once

namespace cinebox {

// The method table text the host reads under "msgTable" to learn the scripting object's methods.
extern const char kScriptingMethodTable[];

inline constexpr const char* kColourIconName = "qtmlModletColorIcon";
inline constexpr const char* kBlackAndWhiteIconName = "qtmlModletBwIcon";
inline constexpr const char* kBitmapResourceType = "BITMAP";

}  // namespace cinebox

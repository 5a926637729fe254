// Which of the host's interfaces a host answers: the scripting one (kind 1), the older one
// (kind 0), or neither.
#pragma once

#include <cstdint>

namespace cinebox {

inline constexpr std::int32_t kHostKindZero = 0;
inline constexpr std::int32_t kHostKindScripting = 1;
inline constexpr std::int32_t kHostKindUnknown = 2;

}  // namespace cinebox

// How much text the editor holds. Its limit is a 32-bit count of characters, and imported text
// enters with room for 32000 more so the user can go on typing; anything that would make the
// editor's text longer than kLargestEditorText is refused before it is built.
#pragma once

#include <climits>

inline constexpr int kLargestEditorLimit = INT_MAX - 1;
inline constexpr int kEditorSpareCapacity = 32000;
inline constexpr int kLargestEditorText = kLargestEditorLimit - kEditorSpareCapacity;

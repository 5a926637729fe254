// How the main window grows beyond the places of its design on this platform: the fonts here are
// wider, and the voice frame, the recording panel and the knobs need room of their own in the
// right-hand column above the font frame. The design's controls below and beside the added room
// move with it (twips).
#pragma once

namespace WindowLayout {

// The right-hand column: where it starts, and how much wider than designed it is so that its
// captions fit.
inline constexpr int kColumnLeft = 11400;
inline constexpr int kColumnGrowth = 615;
inline constexpr int kColumnWidth = 3135 + kColumnGrowth;

// The column's own groups, one under the other below the character.
inline constexpr int kVoiceFrameTop = 2580;
inline constexpr int kVoiceFrameHeight = 1935;
inline constexpr int kRecordPanelTop = kVoiceFrameTop + kVoiceFrameHeight + 60;
inline constexpr int kRecordPanelHeight = 810;
inline constexpr int kKnobsTop = kRecordPanelTop + kRecordPanelHeight + 60;
inline constexpr int kKnobHeight = 1575;

// The height added above the font frame (designed at 5160): everything from the font frame down,
// the editor's bottom edge and the rows under it move down by it.
inline constexpr int kAddedHeight = kKnobsTop + kKnobHeight + 60 - 5160;
// The designed window height counts a title bar and borders that this platform draws outside it;
// what stays below the status bar is room for the menu bar.
inline constexpr int kWindowHeight = 9630 + kAddedHeight - 525;

}  // namespace WindowLayout

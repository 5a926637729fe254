// The talking character's pictures, drawn by the program itself: three female and three male
// characters (picture sets 0, 1, 2), each with an idle face, closed eyes, and three mouth openings
// for rising loudness. Every picture is 120 x 140 pixels on the tool-tip background colour.
#pragma once

#include <QPixmap>

#include "companions/talking_character.h"

namespace CharacterArt {

inline constexpr int kWidth = 120;
inline constexpr int kHeight = 140;

// The picture of one character; a set outside 0..2 counts as set 0. Drawn once, then cached.
QPixmap PictureOf(bool female, int set, TalkingCharacter::Picture picture);

}  // namespace CharacterArt

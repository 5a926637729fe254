// QuickDraw pictures as this stand-in makes them: a handle whose block starts with QuickDraw's
// picture header (size word and frame) followed by one 32-bit BGRA pixel image of the frame. The
// movie layer hands out a movie's poster this way; drawing scales it into the current port.
#pragma once

#include <cstdint>

#include "quicktime/qt_types.h"

namespace qt {

class Movie;

struct Picture {
  std::int16_t picSize;  // the low 16 bits of the block's size, as QuickDraw keeps it
  Rect picFrame;         // where the picture was made, in its maker's coordinates
};
using PicHandle = Picture**;

// Sanity limit on one picture's pixels: frames are 16-bit, but no picture needs a gigabyte.
inline constexpr long long kMaxPicturePixels = 64ll << 20;

// A picture of `width` x `height` BGRA pixels (rows of `rowBytes`) with the given frame; null for
// an empty or oversized image or when no handle can be made (memError).
PicHandle newPixelPicture(const Rect& frame, int width, int height, const std::uint8_t* pixels,
                          long rowBytes);

// Draws the picture scaled into `destination` (local coordinates) of the current port, by point
// sampling, on ports of 16 or 32 bits. A null, foreign or damaged picture draws nothing.
void drawPicture(PicHandle picture, const Rect* destination);
void killPicture(PicHandle picture);  // null is allowed

// The movie's frame at its poster time, with the movie's box as its frame; black where the movie
// shows no picture there. Null when the box is empty (kInvalidRect), or too large or memory runs
// out (kMemFullErr).
PicHandle getMoviePosterPict(Movie& movie);

}  // namespace qt

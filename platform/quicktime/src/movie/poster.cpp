// A movie's poster picture: its frame at the poster time, rendered once into a picture handle.
#include <vector>

#include "quicktime/movie.h"
#include "quicktime/picture.h"

namespace qt {

PicHandle getMoviePosterPict(Movie& movie) {
  const Rect box = movie.box();
  if (emptyRect(&box)) {
    setMoviesError(kInvalidRect);
    return nullptr;
  }
  const int width = rectWidth(box), height = rectHeight(box);
  if ((long long)width * height > kMaxPicturePixels) {
    setMoviesError(kMemFullErr);
    return nullptr;
  }
  std::vector<uint8_t> pixels(size_t(width) * height * 4);  // black where nothing is drawn
  movie.drawFrame(movie.posterTime(), PixelTarget{pixels.data(), width * 4, width, height, 32},
                  movedRect(box, -box.left, -box.top), nullptr);
  PicHandle picture = newPixelPicture(box, width, height, pixels.data(), width * 4);
  setMoviesError(picture ? kNoErr : kMemFullErr);
  return picture;
}

}  // namespace qt

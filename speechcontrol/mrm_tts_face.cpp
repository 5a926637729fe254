/*
 * Draws six mouth pictures and a small idle icon in code as 8-bit palette images, then shows one
 * at a time on a label with its background made transparent. The constructor renders all six faces
 * once into faces_. showFace and showIdleIcon both go through show(), which turns the chosen
 * picture into an ARGB pixmap, records which picture it is in shown_, and counts the assignment.
 * paintEvent draws that pixmap directly instead of using the label's default painting.
 */
#include "mrm_tts_face.h"

#include <QPainter>
#include <QPixmap>

namespace mrm {
namespace {

// Palette indexes of the pictures; 0 is the background, which the bottom-left pixel holds.
enum Colour : uint8_t { kBackground, kSkin, kOutline, kEye, kMouth, kTeeth };

// The colour table follows the order of Colour, so a pixel's index names its part. Filling with
// kBackground leaves every unpainted pixel at index 0, and show() later treats that colour as
// transparent.
QImage blankPicture(int width, int height) {
  QImage image(width, height, QImage::Format_Indexed8);
  image.setColorTable({qRgb(255, 0, 255), qRgb(250, 214, 170), qRgb(90, 60, 40), qRgb(30, 30, 60),
                       qRgb(150, 30, 40), qRgb(250, 250, 250)});
  image.fill(kBackground);
  return image;
}

// Paints the pixels inside the ellipse of centre (cx, cy) and radii (rx, ry).
void fillEllipse(QImage& image, double cx, double cy, double rx, double ry, Colour colour) {
  // A zero or negative radius would divide by zero or invert the test below, so nothing is
  // painted.
  if (rx <= 0 || ry <= 0) return;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // These are normalised offsets, and a pixel is inside when the sum of their squares is at
      // most 1. For example, with cx 46 and rx 44, x = 90 gives dx = 1, which lies on the edge and
      // is painted.
      const double dx = (x - cx) / rx, dy = (y - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) image.setPixel(x, y, colour);
    }
}

// A head with eyes and a mouth; the mouth's shape is what tells the six faces apart.
QImage drawFace(double mouthWidth, double mouthHeight, bool teeth) {
  QImage image = blankPicture(TMrmTTSFace::kFaceWidth, TMrmTTSFace::kFaceHeight);
  // Later fills overwrite earlier ones. The skin ellipse is 2 pixels smaller, so only a 2-pixel
  // ring of outline remains, and the eyes and mouth must come after the skin.
  fillEllipse(image, 46, 50, 44, 49, kOutline);
  fillEllipse(image, 46, 50, 42, 47, kSkin);
  fillEllipse(image, 31, 38, 5, 6, kEye);
  fillEllipse(image, 61, 38, 5, 6, kEye);
  fillEllipse(image, 46, 74, mouthWidth, mouthHeight, kMouth);
  // The teeth sit on the upper half of the mouth. For the mouth {20, 4}, the teeth are centred at
  // y 72 with radii 14 and 4/3.
  if (teeth) fillEllipse(image, 46, 74 - mouthHeight / 2, mouthWidth * 0.7, mouthHeight / 3, kTeeth);
  return image;
}

}  // namespace

TMrmTTSFace::TMrmTTSFace(QWidget* parent) : QLabel(parent) {
  // Rest, open, round, wide, half open, teeth on lip.
  static constexpr struct {
    double width, height;
    bool teeth;
  } kMouths[kFaceCount] = {{14, 2, false}, {15, 11, false}, {7, 8, false},
                           {20, 4, true},  {12, 6, false},  {13, 5, true}};
  for (int i = 0; i < kFaceCount; ++i)
    faces_[size_t(i)] = drawFace(kMouths[i].width, kMouths[i].height, kMouths[i].teeth);
  // Disabled so the face takes no clicks; paintEvent keeps it from being drawn greyed.
  setEnabled(false);
  // The face sits 1 pixel inside its parent, which setAnimate makes 2 pixels larger than the face.
  setGeometry(1, 1, kIconSize, kIconSize);
}

QImage TMrmTTSFace::idleIcon() {
  QImage image = blankPicture(kIconSize, kIconSize);
  fillEllipse(image, 11.5, 11.5, 11, 11, kOutline);
  fillEllipse(image, 11.5, 11.5, 10, 10, kSkin);
  fillEllipse(image, 8, 9, 1.5, 2, kEye);
  fillEllipse(image, 15, 9, 1.5, 2, kEye);
  fillEllipse(image, 11.5, 16, 4, 1.2, kMouth);
  return image;
}

void TMrmTTSFace::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, pixmap());
}

void TMrmTTSFace::showFace(int index) {
  show(faces_[size_t(index)], index);
}

void TMrmTTSFace::showIdleIcon() {
  show(idleIcon(), kIdleIcon);
}

void TMrmTTSFace::show(const QImage& picture, int what) {
  // In a face the bottom-left pixel (0, 102) is background: dx = -46/44 already exceeds 1, so no
  // ellipse reaches it.
  const QRgb transparent = picture.pixel(0, picture.height() - 1);
  // Converting to ARGB gives each pixel an alpha channel, so matching pixels can become fully
  // transparent.
  QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (line[x] == transparent) line[x] = qRgba(0, 0, 0, 0);
  }
  setPixmap(QPixmap::fromImage(argb));
  // This holds a face index or kIdleIcon.
  shown_ = what;
  // The count grows on every call, including when the same picture is shown again.
  ++assignments_;
}

}  // namespace mrm

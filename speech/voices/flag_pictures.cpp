/*
 * Draws the flag pictures in code with QPainter, with every size taken from the target rectangle
 * so that any picture size works. flagPicture maps an index outside the range to the
 * other-language picture and fills a white image. It then passes the whole rectangle to drawFlag
 * and finally outlines the image in dark grey. drawFlag switches on the Flag order, which gives
 * each flag its index, and builds its shapes from the helpers stripes, star and nordicCross plus
 * direct fills.
 */
#include "voices/flag_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

#include "voices/voice_language.h"

namespace voices {

namespace {

// The declaration order is the index: kArgentina is 0, kOther is 17 and kJapan, placed after it,
// is 18. kOther has no case of its own, so it falls to the globe in the default branch.
enum Flag {
  kArgentina,
  kBrazil,
  kCatalonia,
  kChile,
  kChina,
  kNetherlands,
  kFrance,
  kGermany,
  kGreece,
  kUnitedKingdom,
  kItaly,
  kMexico,
  kPortugal,
  kSpain,
  kSweden,
  kUnitedStates,
  kRussia,
  kOther,
  kJapan
};

// Stripes of equal size across (vertical) or down (horizontal) the whole picture.
void stripes(QPainter& p, const QRectF& r, std::initializer_list<QColor> colors, bool vertical) {
  // Each edge is worked out from the stripe's index, so three colours across 24 wide start at 0, 8
  // and 16 and are 8 wide each.
  const double n = double(colors.size());
  int i = 0;
  for (const QColor& c : colors) {
    if (vertical)
      p.fillRect(QRectF(r.left() + r.width() * i / n, r.top(), r.width() / n, r.height()), c);
    else
      p.fillRect(QRectF(r.left(), r.top() + r.height() * i / n, r.width(), r.height() / n), c);
    ++i;
  }
}

void star(QPainter& p, QPointF centre, double radius, const QColor& color) {
  QPolygonF points;
  // Ten points alternate between the full radius and 0.4 of it, starting straight up at -π/2 and
  // stepping 36°, which gives a five-pointed star.
  for (int i = 0; i < 10; ++i) {
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 ? radius * 0.4 : radius;
    points << centre + QPointF(std::cos(angle) * r, std::sin(angle) * r);
  }
  // The pen and brush set here stay on the painter for whatever the caller draws next.
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(points);
}

void nordicCross(QPainter& p, const QRectF& r, const QColor& field, const QColor& cross) {
  p.fillRect(r, field);
  // The upright bar is an eighth of the width starting at 5/16, so it sits left of centre; the
  // cross bar is a fifth of the height at 2/5, so it sits centred.
  p.fillRect(QRectF(r.left() + r.width() * 5 / 16, r.top(), r.width() / 8, r.height()), cross);
  p.fillRect(QRectF(r.left(), r.top() + r.height() * 2 / 5, r.width(), r.height() / 5), cross);
}

void drawFlag(QPainter& p, const QRectF& r, int flag) {
  // The circular shapes use h for both radii, so they stay round whatever the picture's
  // proportions.
  const double w = r.width(), h = r.height();
  const QPointF c = r.center();
  switch (flag) {
    case kArgentina:
      stripes(p, r, {QColor(116, 172, 223), Qt::white, QColor(116, 172, 223)}, false);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(246, 180, 14));
      p.drawEllipse(c, h / 10, h / 10);
      break;
    case kBrazil: {
      p.fillRect(r, QColor(0, 151, 57));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(254, 221, 0));
      // A diamond whose corners sit 10% of the height in from the top and bottom and 8% of the
      // width in from the sides.
      p.drawPolygon(QPolygonF({QPointF(c.x(), r.top() + h * 0.1), QPointF(r.right() - w * 0.08, c.y()),
                               QPointF(c.x(), r.bottom() - h * 0.1), QPointF(r.left() + w * 0.08, c.y())}));
      p.setBrush(QColor(0, 39, 118));
      p.drawEllipse(c, h * 0.22, h * 0.22);
      break;
    }
    case kCatalonia:
      stripes(p, r,
              {QColor(252, 221, 9), QColor(218, 18, 26), QColor(252, 221, 9), QColor(218, 18, 26),
               QColor(252, 221, 9), QColor(218, 18, 26), QColor(252, 221, 9), QColor(218, 18, 26),
               QColor(252, 221, 9)},
              false);
      break;
    case kChile:
      stripes(p, r, {Qt::white, QColor(213, 43, 30)}, false);
      // The canton covers the top-left of the white stripe, and the star sits at its centre with a
      // radius of h/8.
      p.fillRect(QRectF(r.topLeft(), QSizeF(w / 3, h / 2)), QColor(0, 57, 166));
      star(p, QPointF(r.left() + w / 6, r.top() + h / 4), h / 8, Qt::white);
      break;
    case kChina:
      p.fillRect(r, QColor(238, 28, 37));
      star(p, QPointF(r.left() + w / 6, r.top() + h / 4), h * 0.15, QColor(255, 255, 0));
      // Four small stars, with x alternating between 0.30 and 0.33 of the width and y stepping
      // from 0.1 to 0.4 of the height.
      for (int i = 0; i < 4; ++i)
        star(p, QPointF(r.left() + w * (0.3 + 0.03 * (i % 2)), r.top() + h * (0.1 + 0.1 * i)), h * 0.05,
             QColor(255, 255, 0));
      break;
    case kNetherlands:
      stripes(p, r, {QColor(174, 28, 40), Qt::white, QColor(33, 70, 139)}, false);
      break;
    case kFrance:
      stripes(p, r, {QColor(0, 35, 149), Qt::white, QColor(237, 41, 57)}, true);
      break;
    case kGermany:
      stripes(p, r, {Qt::black, QColor(221, 0, 0), QColor(255, 206, 0)}, false);
      break;
    case kGreece: {
      const QColor blue(13, 94, 175);
      stripes(p, r, {blue, Qt::white, blue, Qt::white, blue, Qt::white, blue, Qt::white, blue}, false);
      // A square canton five ninths of the height tall, that is five stripes; its white bars are a
      // fifth of the square wide at 2/5, so they cross at its centre.
      const double square = h * 5 / 9;
      p.fillRect(QRectF(r.topLeft(), QSizeF(square, square)), blue);
      p.fillRect(QRectF(r.left() + square * 2 / 5, r.top(), square / 5, square), Qt::white);
      p.fillRect(QRectF(r.left(), r.top() + square * 2 / 5, square, square / 5), Qt::white);
      break;
    }
    case kUnitedKingdom: {
      p.fillRect(r, QColor(1, 33, 105));
      // Order matters because later strokes cover earlier ones: broad white diagonals, then thin
      // red ones over them, then the white upright cross and the red cross on top.
      p.setPen(QPen(Qt::white, h / 5));
      p.drawLine(r.topLeft(), r.bottomRight());
      p.drawLine(r.bottomLeft(), r.topRight());
      p.setPen(QPen(QColor(200, 16, 46), h / 15));
      p.drawLine(r.topLeft(), r.bottomRight());
      p.drawLine(r.bottomLeft(), r.topRight());
      p.fillRect(QRectF(c.x() - w / 10, r.top(), w / 5, h), Qt::white);
      p.fillRect(QRectF(r.left(), c.y() - h / 6, w, h / 3), Qt::white);
      p.fillRect(QRectF(c.x() - w / 20, r.top(), w / 10, h), QColor(200, 16, 46));
      p.fillRect(QRectF(r.left(), c.y() - h / 10, w, h / 5), QColor(200, 16, 46));
      break;
    }
    case kItaly:
      stripes(p, r, {QColor(0, 146, 70), Qt::white, QColor(206, 43, 55)}, true);
      break;
    case kMexico:
      stripes(p, r, {QColor(0, 104, 71), Qt::white, QColor(206, 17, 38)}, true);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(140, 90, 40));
      p.drawEllipse(c, w / 14, h / 8);
      break;
    case kPortugal:
      p.fillRect(r, QColor(218, 41, 28));
      p.fillRect(QRectF(r.topLeft(), QSizeF(w * 2 / 5, h)), QColor(4, 106, 56));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 225, 0));
      p.drawEllipse(QPointF(r.left() + w * 2 / 5, c.y()), h / 5, h / 5);
      break;
    case kSpain:
      p.fillRect(r, QColor(170, 21, 27));
      p.fillRect(QRectF(r.left(), r.top() + h / 4, w, h / 2), QColor(241, 191, 0));
      break;
    case kSweden:
      nordicCross(p, r, QColor(0, 106, 167), QColor(254, 204, 0));
      break;
    case kUnitedStates: {
      const QColor red(178, 34, 52);
      // Even stripes are red, so the first and the thirteenth both are; the canton is 2/5 wide and
      // 7/13 high, seven stripes, and holds 3 rows of 4 stars.
      for (int i = 0; i < 13; ++i)
        p.fillRect(QRectF(r.left(), r.top() + h * i / 13, w, h / 13), i % 2 ? QColor(Qt::white) : red);
      p.fillRect(QRectF(r.topLeft(), QSizeF(w * 2 / 5, h * 7 / 13)), QColor(60, 59, 110));
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
          star(p, QPointF(r.left() + w * (0.05 + col * 0.1), r.top() + h * (0.08 + row * 0.18)), h * 0.05,
               Qt::white);
      break;
    }
    case kRussia:
      stripes(p, r, {Qt::white, QColor(0, 57, 166), QColor(213, 43, 30)}, false);
      break;
    case kJapan:
      p.fillRect(r, Qt::white);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(188, 0, 45));
      p.drawEllipse(c, h * 0.3, h * 0.3);
      break;
    default: {
      // Any other language: a globe.
      p.fillRect(r, QColor(225, 235, 245));
      // The outline never goes below 1 pixel, so at 16 high it stays 1 pixel wide instead of 16/16
      // shrinking further at smaller sizes.
      p.setPen(QPen(QColor(20, 80, 160), std::max(1.0, h / 16)));
      p.setBrush(QColor(120, 180, 230));
      const double radius = h * 0.42;
      p.drawEllipse(c, radius, radius);
      p.setBrush(Qt::NoBrush);
      // A narrower ellipse stands for a meridian, and the two lines for the equator and the axis.
      p.drawEllipse(c, radius * 0.45, radius);
      p.drawLine(QPointF(c.x() - radius, c.y()), QPointF(c.x() + radius, c.y()));
      p.drawLine(QPointF(c.x(), c.y() - radius), QPointF(c.x(), c.y() + radius));
      break;
    }
  }
}

}  // namespace

QImage flagPicture(int index, QSize size) {
  if (index < 0 || index >= kFlagPictureCount) index = kOtherLanguageFlag;
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A newly made QImage has undefined contents, so it is filled before drawing.
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  drawFlag(p, QRectF(QPointF(0, 0), QSizeF(size)), index);
  p.setPen(QPen(Qt::darkGray, 1));
  p.setBrush(Qt::NoBrush);
  // The half-pixel offset puts the 1-pixel border on the outermost row and column, instead of
  // spreading it across two half-covered pixels.
  p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
  return image;
}

}  // namespace voices

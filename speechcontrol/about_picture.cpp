/*
 * Draws both pictures in code rather than loading them. The About picture is painted with QPainter
 * as a sky gradient, a faded wave, a face and two text lines. The toolbox bitmap sets each pixel
 * of an indexed image from a table of digit rows.
 */
#include "about_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace mrm {

QPixmap aboutPicture() {
  QPixmap picture(496, 340);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 340);
  sky.setColorAt(0, QColor(24, 40, 96));
  sky.setColorAt(1, QColor(150, 190, 235));
  painter.fillRect(picture.rect(), sky);

  // A sound wave across the picture, fading out to the right.
  QPainterPath wave;
  wave.moveTo(150, 120);
  for (int x = 150; x <= 480; x += 2) {
    // The fade runs from 1 at x = 150 down to 1 − 330/360 ≈ 0.08 at x = 480, so the wave thins out
    // but never flattens.
    const double fade = 1.0 - (x - 150) / 360.0;
    // A fast sine with a period of about 56 pixels is multiplied by a slow one, giving beats of
    // swelling and shrinking loudness around y = 120.
    wave.lineTo(x, 120 + 38 * fade * std::sin((x - 150) / 9.0) * std::sin((x - 150) / 55.0 + 0.4));
  }
  painter.setPen(QPen(QColor(255, 220, 90), 3));
  painter.drawPath(wave);

  // A face in profile, mouth open, at the left.
  painter.setPen(QPen(QColor(30, 30, 30), 2));
  painter.setBrush(QColor(240, 200, 160));
  painter.drawEllipse(QRectF(30, 50, 110, 140));
  painter.setBrush(QColor(30, 30, 30));
  painter.drawEllipse(QRectF(100, 95, 10, 10));
  painter.setBrush(QColor(150, 30, 40));
  // Qt angles are in sixteenths of a degree: starting at 180° and spanning 180° draws the lower
  // half of the ellipse, the open mouth.
  painter.drawChord(QRectF(95, 135, 40, 26), 180 * 16, 180 * 16);

  QFont title("Sans Serif", 26, QFont::Bold);
  painter.setFont(title);
  painter.setPen(Qt::white);
  painter.drawText(QRect(150, 20, 330, 50), Qt::AlignLeft | Qt::AlignVCenter, "Tavrin Murmel");
  QFont subtitle("Sans Serif", 12);
  painter.setFont(subtitle);
  painter.drawText(QRect(150, 62, 330, 24), Qt::AlignLeft | Qt::AlignVCenter, "Text-To-Speech ActiveX Control");
  return picture;
}

QImage toolboxBitmap() {
  // 16 colours, as the toolbox shows them: the picture only uses four.
  QImage bitmap(16, 15, QImage::Format_Indexed8);
  bitmap.setColorCount(16);
  // Bits 0, 1 and 2 of the index give red, green and blue of 128, so 5 becomes (128, 0, 128);
  // entries 0 to 3 are then replaced.
  for (int i = 0; i < 16; ++i) bitmap.setColor(i, qRgb((i & 1) * 128, (i & 2) * 64, (i & 4) * 32));
  bitmap.setColor(0, qRgb(192, 192, 192));  // background
  bitmap.setColor(1, qRgb(0, 0, 0));        // outline
  bitmap.setColor(2, qRgb(0, 0, 255));      // waves
  bitmap.setColor(3, qRgb(255, 255, 0));    // speaker
  bitmap.fill(0);
  const char* rows[15] = {
      "................", ".........2......", "....11....2.....", "...131..2..2....", "..1331...2..2...",
      "1113331..2..2...", "1333331..2..2...", "1333331..2..2...", "1333331..2..2...", "1113331..2..2...",
      "..1331...2..2...", "...131..2..2....", "....11....2.....", ".........2......", "................"};
  // Each digit minus '0' is a palette index; dots keep index 0 from the fill.
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 16; ++x)
      if (rows[y][x] != '.') bitmap.setPixel(x, y, uint(rows[y][x] - '0'));
  return bitmap;
}

}  // namespace mrm

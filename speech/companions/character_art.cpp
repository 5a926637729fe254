/*
 * Draws each character picture with QPainter on a 120 x 140 pixmap, in layers from back to front:
 * women's hair behind, neck and shoulders, ears and face, women's cheeks, the hair on top (with a
 * beard for the third male style), eyes and brows, nose, then the mouth. lookOf supplies the
 * colours and hair style of a look, and the picture chooses closed eyes or how wide the mouth
 * opens. PictureOf keys each combination and keeps the pixmap, so each one is drawn once per run.
 */
#include "companions/character_art.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace CharacterArt {
namespace {

using TalkingCharacter::Picture;

struct Look {
  QColor skin;
  QColor hair;
  QColor shirt;
  QColor eyes;
  int style;  // hair style, 0..2, drawn differently for women and men
};

// A set outside the range falls back to 0, the same clamp PictureOf uses for its key.
const Look& lookOf(bool female, int set) {
  static const Look kFemale[] = {
      {QColor(246, 213, 186), QColor(122, 72, 34), QColor(196, 48, 88), QColor(60, 110, 60), 0},
      {QColor(224, 180, 140), QColor(30, 24, 20), QColor(40, 120, 170), QColor(80, 50, 30), 1},
      {QColor(252, 224, 200), QColor(226, 180, 80), QColor(120, 70, 160), QColor(50, 90, 160), 2},
  };
  static const Look kMale[] = {
      {QColor(240, 205, 176), QColor(60, 40, 24), QColor(50, 90, 150), QColor(70, 60, 40), 0},
      {QColor(180, 130, 95), QColor(20, 16, 14), QColor(200, 120, 40), QColor(50, 35, 20), 1},
      {QColor(250, 220, 196), QColor(150, 150, 150), QColor(60, 130, 80), QColor(60, 100, 150), 2},
  };
  const int s = set >= 0 && set < TalkingCharacter::kPictureSets ? set : 0;
  return female ? kFemale[s] : kMale[s];
}

// The face ellipse is in pixmap pixels; the other shapes are placed around it in the same
// coordinates.
const QRectF kFace(30, 26, 60, 74);

// Drawn first so the face and shoulders cover it; men have no hair behind the face. Styles other
// than 0 and 1 get curls.
void drawHairBehind(QPainter& p, bool female, const Look& look) {
  if (!female) return;
  p.setBrush(look.hair);
  p.setPen(Qt::NoPen);
  switch (look.style) {
    case 0:  // long and straight
      p.drawRoundedRect(QRectF(22, 18, 76, 100), 30, 24);
      break;
    case 1:  // a bob at chin height
      p.drawRoundedRect(QRectF(22, 18, 76, 78), 34, 30);
      break;
    default:  // curls
      for (int i = 0; i < 6; ++i) {
        p.drawEllipse(QPointF(26, 40 + i * 13), 10, 10);
        p.drawEllipse(QPointF(94, 40 + i * 13), 10, 10);
      }
      p.drawEllipse(QRectF(24, 14, 72, 48));
      break;
  }
}

// The neck is drawn before the shirt so the shoulders cover its lower end; the shoulder path
// closes on the bottom edge, and the collar V repeats the neck colour over the shirt.
void drawBody(QPainter& p, const Look& look) {
  p.setPen(Qt::NoPen);
  p.setBrush(look.skin.darker(108));
  p.drawRect(QRectF(50, 92, 20, 20));
  p.setBrush(look.shirt);
  QPainterPath shoulders;
  shoulders.moveTo(8, kHeight);
  shoulders.cubicTo(10, 112, 30, 106, 50, 106);
  shoulders.lineTo(70, 106);
  shoulders.cubicTo(90, 106, 110, 112, 112, kHeight);
  shoulders.closeSubpath();
  p.drawPath(shoulders);
  p.setBrush(look.skin.darker(108));
  QPainterPath collar;
  collar.moveTo(50, 106);
  collar.lineTo(60, 118);
  collar.lineTo(70, 106);
  collar.closeSubpath();
  p.drawPath(collar);
}

// Every woman gets the same fringe whatever her style; men get one of three shapes by style.
void drawHairOnTop(QPainter& p, bool female, const Look& look) {
  p.setBrush(look.hair);
  p.setPen(Qt::NoPen);
  QPainterPath hair;
  if (female) {
    // A fringe over the forehead.
    hair.moveTo(30, 52);
    hair.cubicTo(30, 18, 90, 18, 90, 52);
    hair.cubicTo(80, 38, 60, 34, 44, 40);
    hair.cubicTo(38, 42, 33, 46, 30, 52);
  } else if (look.style == 0) {  // short and parted
    hair.moveTo(29, 54);
    hair.cubicTo(26, 16, 94, 16, 91, 54);
    hair.lineTo(86, 40);
    hair.cubicTo(70, 34, 50, 34, 34, 40);
    hair.closeSubpath();
  } else if (look.style == 1) {  // cropped
    hair.moveTo(31, 46);
    hair.cubicTo(32, 20, 88, 20, 89, 46);
    hair.cubicTo(70, 36, 50, 36, 31, 46);
  } else {  // receding, with a beard drawn below
    hair.moveTo(29, 58);
    hair.cubicTo(28, 34, 36, 30, 40, 36);
    hair.lineTo(36, 58);
    hair.closeSubpath();
    hair.moveTo(91, 58);
    hair.cubicTo(92, 34, 84, 30, 80, 36);
    hair.lineTo(84, 58);
    hair.closeSubpath();
  }
  p.drawPath(hair);
  // The beard uses the hair brush still set above.
  if (!female && look.style == 2) {
    QPainterPath beard;
    beard.moveTo(32, 68);
    beard.cubicTo(34, 104, 86, 104, 88, 68);
    beard.cubicTo(80, 84, 40, 84, 32, 68);
    p.drawPath(beard);
  }
}

// Brows are drawn after the eyes in both states, thicker for men.
void drawEyes(QPainter& p, bool female, const Look& look, bool closed) {
  const QPointF centres[] = {{47, 60}, {73, 60}};
  for (const QPointF& c : centres) {
    if (closed) {
      p.setPen(QPen(look.hair.darker(150), 2, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      // Qt angles are in sixteenths of a degree, so the arc runs from 200 to 340 degrees: the
      // lower half of the eye, drawn as a closed lid.
      p.drawArc(QRectF(c.x() - 7, c.y() - 5, 14, 10), 200 * 16, 140 * 16);
    } else {
      p.setPen(QPen(QColor(40, 30, 30), 1));
      p.setBrush(Qt::white);
      p.drawEllipse(c, 7, 5);
      p.setPen(Qt::NoPen);
      p.setBrush(look.eyes);
      p.drawEllipse(c, 3.5, 3.5);
      p.setBrush(Qt::black);
      p.drawEllipse(c, 1.6, 1.6);
      if (female) {
        p.setPen(QPen(QColor(30, 20, 20), 1.5));
        p.drawLine(c + QPointF(5, -3), c + QPointF(8, -6));
      }
    }
  }
  p.setPen(QPen(look.hair.darker(120), female ? 1.5 : 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(40, 50), QPointF(53, 48));
  p.drawLine(QPointF(67, 48), QPointF(80, 50));
}

// Mouth1 to Mouth3 open the mouth 2.5, 5 and 8 pixels each way from the centre; any other picture
// gets a closed smile.
void drawMouth(QPainter& p, bool female, Picture picture) {
  const QColor lips = female ? QColor(200, 60, 80) : QColor(150, 70, 60);
  const QPointF centre(60, 84);
  // Half height of the opening for the three loudness steps.
  double open = 0;
  if (picture == Picture::Mouth1) open = 2.5;
  if (picture == Picture::Mouth2) open = 5;
  if (picture == Picture::Mouth3) open = 8;
  if (open == 0) {
    p.setPen(QPen(lips, female ? 3 : 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(centre.x() - 10, centre.y() - 6, 20, 10), 200 * 16, 140 * 16);
    return;
  }
  // The mouth widens with the opening: for Mouth3 the half width is 8 + 8 / 2 = 12, giving an
  // ellipse 24 wide and 16 high. From Mouth2 on, a strip of teeth shows under the upper lip, 0.45
  // of the half height tall.
  const double halfWidth = 8 + open / 2;
  p.setPen(QPen(lips, female ? 2.5 : 1.5));
  p.setBrush(QColor(90, 20, 30));
  p.drawEllipse(centre, halfWidth, open);
  if (open >= 5) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(centre.x() - halfWidth * 0.6, centre.y() - open + 1.5, halfWidth * 1.2, open * 0.45));
  }
}

QPixmap draw(bool female, int set, Picture picture) {
  const Look& look = lookOf(female, set);
  QPixmap pixmap(kWidth, kHeight);
  // The background is the tool-tip colour current when a picture is first drawn; the cache keeps
  // that colour afterwards.
  pixmap.fill(QApplication::palette().color(QPalette::ToolTipBase));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  drawHairBehind(p, female, look);
  drawBody(p, look);
  p.setPen(Qt::NoPen);
  p.setBrush(look.skin);
  p.drawEllipse(QRectF(26, 56, 8, 14));  // ears
  p.drawEllipse(QRectF(86, 56, 8, 14));
  p.drawEllipse(kFace);
  if (female) {
    p.setBrush(QColor(240, 150, 150, 90));
    p.drawEllipse(QPointF(41, 74), 6, 4);
    p.drawEllipse(QPointF(79, 74), 6, 4);
  }
  drawHairOnTop(p, female, look);
  drawEyes(p, female, look, picture == Picture::Blink);
  p.setPen(QPen(look.skin.darker(130), 1.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(60, 64), QPointF(57, 74));
  p.drawLine(QPointF(57, 74), QPointF(62, 75));
  drawMouth(p, female, picture);
  return pixmap;
}

}  // namespace

// The key adds 100 for a woman, ten times the clamped set, and the picture's value; a woman in set
// 2 with picture value 3 gets 123.
QPixmap PictureOf(bool female, int set, TalkingCharacter::Picture picture) {
  static QHash<int, QPixmap> cache;
  const int key = (female ? 100 : 0) + (set >= 0 && set < TalkingCharacter::kPictureSets ? set : 0) * 10 +
                  static_cast<int>(picture);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.insert(key, draw(female, set, picture));
  return *it;
}

}  // namespace CharacterArt

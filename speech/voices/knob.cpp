/*
 * Builds one slider's controls on a form and turns the knob's pointer and focus events into moves
 * and callbacks. The knob, track and dotted focus mark are painted into pixmaps sized from twips
 * constants. A press starts the drag timer, moves only record the pointer, and each tick moves the
 * knob by the pointer's offset from its press point, clamped to the track, then calls onDragged.
 * Focus events show or hide the mark and restore the resting caption.
 */
#include "voices/knob.h"

#include <forms/placement.h>
#include <forms/units.h>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "voices/knob_scale.h"

namespace voices {

namespace {

// Places inside the frame, in twips.
constexpr int kKnobLeft = 360, kKnobWidth = 320;
constexpr int kKnobStartTop = 720;
constexpr int kTrackLeft = 480, kTrackTop = 360, kTrackWidth = 60;
// The focus mark reaches from 240 to 1455 twips down, beyond the track's 360 to 1335, so it frames
// the knob's whole travel.
constexpr int kShapeLeft = 320, kShapeTop = 240, kShapeHeight = 1215;

// The rectangle is pulled in by half a pixel so the antialiased 1-pixel border falls inside the
// pixmap.
QPixmap knobPicture() {
  QPixmap picture(forms::twipsToPixels(kKnobWidth), forms::twipsToPixels(kKnobHeight));
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(64, 64, 64));
  painter.setBrush(QColor(200, 200, 210));
  painter.drawRoundedRect(QRectF(picture.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  painter.drawLine(3, picture.height() / 2, picture.width() - 4, picture.height() / 2);
  return picture;
}

QPixmap trackPicture() {
  QPixmap picture(forms::twipsToPixels(kTrackWidth), forms::twipsToPixels(kTrackHeight));
  picture.fill(QColor(96, 96, 96));
  QPainter painter(&picture);
  painter.setPen(QColor(230, 230, 230));
  painter.drawLine(picture.width() - 1, 0, picture.width() - 1, picture.height() - 1);
  return picture;
}

// The width is passed in because the Volume slider's mark is 5 twips narrower than the others'.
QPixmap focusMarkPicture(int widthTwips) {
  QPixmap picture(forms::twipsToPixels(widthTwips), forms::twipsToPixels(kShapeHeight));
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter.drawRoundedRect(QRectF(picture.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  return picture;
}

}  // namespace

Knob::Knob(forms::Form& form, const QString& name, const forms::TwipsRect& place, int lineIndex) {
  frame = &form.add<forms::Frame>("Frame" + name);
  frame->setGeometry(place);
  frame->setCaption(name);
  const int shapeWidth = name == QLatin1String("Volume") ? 400 : 405;
  selection = forms::addPlaced<forms::PictureBox>(form, "ShapeSel" + name, -1,
                                                  {kShapeLeft, kShapeTop, shapeWidth, kShapeHeight}, frame);
  selection->setPicture(focusMarkPicture(shapeWidth));
  selection->setVisible(false);
  // The mark lies over the knob, so it must not take the knob's presses.
  selection->widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The wedge beside the track: wide at the top, where the value is largest.
  const int wedge[3][4] = {{240, 360, 240, 1320}, {120, 360, 240, 1320}, {240, 360, 120, 360}};
  for (int i = 0; i < 3; ++i) {
    auto& line = form.add<forms::Line>(QStringLiteral("LineaGrafica"), lineIndex + i);
    line.setContainer(*frame);
    line.setPoints(wedge[i][0], wedge[i][1], wedge[i][2], wedge[i][3]);
  }
  back = forms::addPlaced<forms::PictureBox>(form, "Image" + name + "Back", -1,
                                             {kTrackLeft, kTrackTop, kTrackWidth, int(kTrackHeight)}, frame);
  back->setPicture(trackPicture());
  button = forms::addPlaced<forms::PictureBox>(
      form, "Picture" + name + "Button", -1, {kKnobLeft, kKnobStartTop, kKnobWidth, int(kKnobHeight)}, frame);
  button->setPicture(knobPicture());
  // Strong focus lets the knob take the focus by Tab and by click, which the focus mark and the
  // key callback depend on.
  button->widget()->setFocusPolicy(Qt::StrongFocus);
  button->widget()->installEventFilter(this);
  frame->widget()->installEventFilter(this);
  button->keys().keyDown = [this](int& keyCode, int& shift) {
    if (onKeyDown) onKeyDown(keyCode, shift);
  };
  timer = &form.add<forms::Timer>("Timer" + name);
  // Ticks every 10 ms; only mouseDown and mouseUp switch it.
  timer->setInterval(10);
  timer->setEnabled(false);
  timer->onTimer = [this] { timerTick(); };
  // Only the stored place is set, because addPlaced already put the button at the start top.
  top_ = kKnobStartTop;
}

double Knob::trackTop() {
  return kTrackTop;
}

void Knob::setTop(double top) {
  top_ = top;
  // The widget gets the nearest whole twip while top_ keeps the fraction, so values read back from
  // top() do not drift by rounding.
  button->setTop(int(std::nearbyint(top)));
}

void Knob::mouseDown(double y) {
  timer->setEnabled(true);
  dragStartY_ = y;
}

void Knob::mouseMove(double y, bool leftButtonOnly) {
  // A move with any other button pattern is ignored, so only a plain left drag moves the knob.
  if (leftButtonOnly) dragY_ = y;
}

void Knob::mouseUp() {
  timer->setEnabled(false);
}

void Knob::timerTick() {
  // Example: pressed at y 80, moved to 120, the top 720 becomes 760; as the knob follows, the
  // pointer sits near 80 inside it again, so the next tick adds little.
  if (dragY_ == seenY_) return;
  // Kept between 360 and 360 + 815 = 1175 twips.
  setTop(clampKnobTop(top_ + (dragY_ - dragStartY_), kTrackTop));
  seenY_ = dragY_;
  if (onDragged) onDragged();
}

void Knob::showValue(const QString& text) {
  // lostFocus puts back the resting caption and hides the mark first; the text then replaces that
  // caption and stays until a later FocusOut calls lostFocus again.
  lostFocus();
  frame->setCaption(text);
  gotFocus();
  button->setFocus();
}

void Knob::gotFocus() {
  selection->setVisible(true);
}

void Knob::lostFocus() {
  selection->setVisible(false);
  if (restingCaption) frame->setCaption(restingCaption());
}

bool Knob::eventFilter(QObject* watched, QEvent* event) {
  if (watched == frame->widget()) {
    // A click anywhere on the frame hands the focus to the knob; returning false lets the frame
    // still handle the press.
    if (event->type() == QEvent::MouseButtonPress) button->setFocus();
    return false;
  }
  auto twipsY = [](QEvent* e) {
    return double(forms::pixelsToTwips(int(static_cast<QMouseEvent*>(e)->position().y())));
  };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      mouseDown(twipsY(event));
      break;
    case QEvent::MouseMove:
      mouseMove(twipsY(event), static_cast<QMouseEvent*>(event)->buttons() == Qt::LeftButton);
      break;
    case QEvent::MouseButtonRelease:
      mouseUp();
      break;
    case QEvent::MouseButtonDblClick:
      if (onDblClick) onDblClick();
      break;
    case QEvent::FocusIn:
      gotFocus();
      break;
    case QEvent::FocusOut:
      lostFocus();
      break;
    default:
      break;
  }
  // False in every case, so the knob widget still gets each event.
  return false;
}

}  // namespace voices

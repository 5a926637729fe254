/*
 * A fixed-size Qt widget that shows a SpriteStage's window buffer and turns mouse activity into
 * sprite event records for an optional handler. Painting wraps the stage's pixels in a QImage
 * without copying, so the screen shows whatever drawing last left in the window buffer. Presses,
 * double clicks and releases of the left and right buttons, as well as moves, enters and leaves,
 * each send one record.
 */
#include "host/stage_view.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace host {

namespace {

using namespace modlet;

std::uint8_t buttonState(Qt::MouseButtons buttons) {
  // Middle and other buttons never set a bit.
  return std::uint8_t(((buttons & Qt::LeftButton) ? kSpriteButtonLeft : 0) |
                      ((buttons & Qt::RightButton) ? kSpriteButtonRight : 0));
}

bool tracked(Qt::MouseButton button) {
  return button == Qt::LeftButton || button == Qt::RightButton;
}

}  // namespace

StageView::StageView(const SpriteStage& stage, QWidget* parent) : QWidget(parent), stage_(stage) {
  setFixedSize(stage.width(), stage.height());
  // Every pixel is painted each time: nothing of the widget's own background shows.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves without a button pressed reach the sprites too (hot spots light up under the mouse).
  setMouseTracking(true);
}

void StageView::paintEvent(QPaintEvent*) {
  // Format_RGB32 reads each pixel as 0xffRRGGBB, the same packing the stage's drawing uses; the
  // stride is width*4.
  const QImage pixels(stage_.windowPixels().data(), stage_.width(), stage_.height(), stage_.width() * 4,
                      QImage::Format_RGB32);
  QPainter(this).drawImage(0, 0, pixels);
}

void StageView::send(std::int32_t kind, QPoint at, Qt::MouseButtons buttons) {
  // Records put the vertical coordinate before the horizontal one. Nothing is sent while no
  // handler is set.
  if (mouseHandler_) mouseHandler_({kind, at.y(), at.x(), buttonState(buttons)});
}

void StageView::mousePressEvent(QMouseEvent* event) {
  const bool left = event->button() == Qt::LeftButton;
  if (tracked(event->button()))
    send(left ? kSpriteEventMouseDown : kSpriteEventRightMouseDown, event->position().toPoint(),
         event->buttons());
}

void StageView::mouseDoubleClickEvent(QMouseEvent* event) {
  const bool left = event->button() == Qt::LeftButton;
  if (tracked(event->button()))
    send(left ? kSpriteEventDoubleClick : kSpriteEventRightDoubleClick, event->position().toPoint(),
         event->buttons());
}

void StageView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Only a left release is split by whether it ends over the widget.
  if (event->button() == Qt::LeftButton)
    send(rect().contains(at) ? kSpriteEventMouseUp : kSpriteEventMouseUpOutside, at, event->buttons());
  else if (event->button() == Qt::RightButton)
    send(kSpriteEventRightMouseUp, at, event->buttons());
}

void StageView::mouseMoveEvent(QMouseEvent* event) {
  send(kSpriteEventIdle, event->position().toPoint(), event->buttons());
}

void StageView::enterEvent(QEnterEvent* event) {
  send(kSpriteEventMouseEnter, event->position().toPoint(), QGuiApplication::mouseButtons());
}

void StageView::leaveEvent(QEvent*) {
  // A leave event carries no position, so the cursor's screen position is mapped into the widget.
  send(kSpriteEventMouseLeave, mapFromGlobal(QCursor::pos()), QGuiApplication::mouseButtons());
}

}  // namespace host

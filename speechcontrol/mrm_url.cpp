/*
 * A link label. The shown text follows the caption, or the URL when there is no caption. A click
 * opens the address and can switch to the visited colour. A mouse move inside the label saves the
 * font colour once, paints the highlight and starts a timer. Each tick asks the cursor source
 * where the pointer is; once the pointer has left, the tick drops the timer and restores the saved
 * colour.
 */
#include "mrm_url.h"

#include <QCursor>
#include <QMouseEvent>

#include "core/beep.h"
#include "core/open_address.h"

namespace mrm {
namespace {

// The system's default beep.
constexpr uint32_t kDefaultBeepHz = 800;
constexpr uint32_t kDefaultBeepMs = 150;

}  // namespace

QColor toQColor(TColor color) {
  // The low byte is red, so clRed 0x0000FF gives QColor(255, 0, 0).
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor fromQColor(const QColor& color) {
  return TColor(color.red()) | TColor(color.green()) << 8 | TColor(color.blue()) << 16;
}

TMrmURL::TMrmURL(QWidget* parent) : QLabel(parent), cursor_([] { return QCursor::pos(); }) {
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
}

TMrmURL::~TMrmURL() {
  delete hoverTimer_;
}

void TMrmURL::showText() {
  setText(caption_.isEmpty() ? url_ : caption_);
  adjustSize();
}

void TMrmURL::setCaption(const QString& caption) {
  caption_ = caption;
  showText();
}

void TMrmURL::setURL(const QString& url) {
  url_ = url;
  if (caption_.isEmpty()) showText();
}

void TMrmURL::setHighlightColor(TColor color) {
  // clNone copies the font colour at the time of this call; resetting restoreColor_ makes the next
  // hover save the font colour afresh.
  highlightColor_ = color == clNone ? fontColor() : color;
  restoreColor_.reset();
}

void TMrmURL::setVisitedColor(TColor color) {
  visitedColor_ = color == clNone ? fontColor() : color;
  restoreColor_.reset();
}

TColor TMrmURL::fontColor() const {
  return fromQColor(palette().color(QPalette::WindowText));
}

void TMrmURL::setFontColor(TColor color) {
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, toQColor(color));
  setPalette(colours);
}

void TMrmURL::Click() {
  if (!url_.isEmpty() && !OpenAddress::Open(url_.left(kMaxAddressLength)))
    core::beeper().beep(kDefaultBeepHz, kDefaultBeepMs);
  if (OnClick) OnClick();
  // The visited colour becomes the colour restored when the hover ends.
  if (useVisitedColor_) restoreColor_ = visitedColor_;
}

void TMrmURL::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
}

void TMrmURL::mouseMoveEvent(QMouseEvent* event) {
  QLabel::mouseMoveEvent(event);
  // An existing timer means a hover is already running, so each hover starts only one timer.
  if (!rect().contains(event->position().toPoint()) || hoverTimer_) return;
  if (!restoreColor_) restoreColor_ = fontColor();
  setFontColor(highlightColor_);
  hoverTimer_ = new QTimer(this);
  connect(hoverTimer_, &QTimer::timeout, this, &TMrmURL::hoverTick);
  hoverTimer_->start(kHoverIntervalMs);
}

void TMrmURL::hoverTick() {
  if (rect().contains(mapFromGlobal(cursor_()))) return;
  hoverTimer_->deleteLater();
  hoverTimer_ = nullptr;
  setFontColor(restoreColor_.value_or(fontColor()));
  update();
}

}  // namespace mrm

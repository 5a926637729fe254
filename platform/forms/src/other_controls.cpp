// Pictures, sliders, timers, lines and the program's own widgets.
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTimer>

#include "forms/controls.h"
#include "forms/form.h"
#include "forms/units.h"

namespace forms {

PictureBox::PictureBox(Form& form, const QString& name, int index)
    : Control(form, name, index, ControlKind::PictureBox, new QLabel) {
  // Pictures are drawn from the top-left corner and are not centred.
  static_cast<QLabel*>(widget())->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void PictureBox::setPicture(const QPixmap& picture) {
  static_cast<QLabel*>(widget())->setPixmap(picture);
}
QPixmap PictureBox::picture() const {
  return static_cast<QLabel*>(widget())->pixmap();
}

Slider::Slider(Form& form, const QString& name, int index)
    : Control(form, name, index, ControlKind::Slider, new QSlider(Qt::Horizontal)),
      slider_(static_cast<QSlider*>(widget())) {
  slider_->setTickPosition(QSlider::TicksBelow);
  // valueChanged fires for user and programmatic changes alike, sliderMoved only while the handle
  // is dragged.
  QObject::connect(slider_, &QSlider::valueChanged, [this](int) {
    if (onChange) onChange();
  });
  QObject::connect(slider_, &QSlider::sliderMoved, [this](int) {
    if (onScroll) onScroll();
  });
}

void Slider::setRange(int min, int max) {
  slider_->setRange(min, max);
}
int Slider::min() const {
  return slider_->minimum();
}
int Slider::max() const {
  return slider_->maximum();
}
int Slider::value() const {
  return slider_->value();
}
void Slider::setValue(int value) {
  slider_->setValue(value);
}

Timer::Timer(Form& form, const QString& name, int index)
    : Control(form, name, index, ControlKind::Timer, nullptr),
      timer_(new QTimer(form.clientArea())),
      soon_(new QTimer(form.clientArea())) {
  soon_->setSingleShot(true);
  // The periodic timer and the one-shot timer feed the same Timer handler.
  for (QTimer* timer : {timer_, soon_}) {
    QObject::connect(timer, &QTimer::timeout, [this] {
      if (onTimer) onTimer();
    });
  }
}

bool Timer::enabled() const {
  return enabled_;
}

void Timer::setEnabled(bool on) {
  enabled_ = on;
  apply();
}

int Timer::interval() const {
  return interval_;
}

void Timer::setInterval(int ms) {
  interval_ = ms;
  apply();
}

void Timer::fireSoon() {
  // Queues one run on the next pass of the event loop, and only when the timer is enabled; apply()
  // cancels a run still pending.
  if (enabled_) soon_->start(0);
}

void Timer::apply() {
  soon_->stop();
  // An interval of zero or less stops the timer even when it is enabled.
  if (enabled_ && interval_ > 0)
    timer_->start(interval_);  // restarts the count, as setting the interval does
  else
    timer_->stop();
}

namespace {
class LineWidget : public QWidget {
 public:
  QPoint from, to;  // in the widget's own pixels

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawLine(from, to);
  }
};
}  // namespace

Line::Line(Form& form, const QString& name, int index)
    : Control(form, name, index, ControlKind::Line, new LineWidget) {
  // Clicks pass through the line to the controls beneath it.
  widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::setPoints(int x1, int y1, int x2, int y2) {
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  QPoint a(twipsToPixels(x1), twipsToPixels(y1)), b(twipsToPixels(x2), twipsToPixels(y2));
  // Points (10,5) and (2,5) in pixels give a box at (2,5) that is 10 wide and 2 high, with the
  // line drawn from (8,0) to (0,0), so even a horizontal line gets a box with room to paint.
  QRect box = QRect(a, b).normalized().adjusted(0, 0, 1, 1);
  auto* w = static_cast<LineWidget*>(widget());
  w->setGeometry(box);
  w->from = a - box.topLeft();
  w->to = b - box.topLeft();
  w->update();
}

UserControl::UserControl(Form& form, const QString& name, int index, QWidget* widget)
    : Control(form, name, index, ControlKind::UserControl, widget) {}

}  // namespace forms

#include "forms/caption_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>

#include "forms/access_keys.h"
#include "forms/form.h"

namespace forms {
namespace {

// Room a push button keeps between its frame and its text.
constexpr int kButtonPadding = 12;
// Room a frame keeps beside its title.
constexpr int kFramePadding = 16;
// Gap kept to the next control and to the container's edge.
constexpr int kGap = 4;

int textWidth(const QWidget& widget, const QString& caption) {
  return QFontMetrics(widget.font()).horizontalAdvance(withoutAccessKey(caption)) + 1;
}

// The right edge a control may grow to: the nearest control that starts to its right on the same
// rows, or its container's edge.
int rightLimit(const Form& form, const QWidget& widget) {
  const QWidget* container = widget.parentWidget();
  int limit = container->width() - kGap;
  const QRect own = widget.geometry();
  for (int i = 0; i < form.controlCount(); ++i) {
    const Control& other = form.control(i);
    const QWidget* w = other.widget();
    if (!w || w == &widget || w->parentWidget() != container || !other.visible()) continue;
    const QRect r = w->geometry();
    const bool sameRows = r.top() < own.bottom() && r.bottom() > own.top();
    if (sameRows && r.left() > own.left()) limit = std::min(limit, r.left() - kGap);
  }
  return limit;
}

}  // namespace

int captionWidthNeeded(const Control& control) {
  const QWidget* widget = control.widget();
  const QString caption = control.caption();
  if (!widget || caption.isEmpty()) return 0;
  QStyle* style = widget->style();
  if (auto* frame = qobject_cast<const QGroupBox*>(widget))
    return frame->title().isEmpty() ? 0 : textWidth(*widget, caption) + kFramePadding;
  if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget))
    return textWidth(*widget, caption) + style->pixelMetric(QStyle::PM_IndicatorWidth) +
           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + kGap;
  if (qobject_cast<const QAbstractButton*>(widget)) return textWidth(*widget, caption) + kButtonPadding;
  if (auto* label = qobject_cast<const QLabel*>(widget))
    return label->wordWrap() ? 0 : textWidth(*widget, caption);
  return 0;
}

void growToCaptions(Form& form) {
  for (int i = 0; i < form.controlCount(); ++i) {
    QWidget* widget = form.control(i).widget();
    const int needed = captionWidthNeeded(form.control(i));
    if (!widget || needed <= widget->width()) continue;
    const int room = rightLimit(form, *widget) - widget->x();
    if (room > widget->width()) widget->resize(std::min(needed, room), widget->height());
  }
}

}  // namespace forms

// The main window's tab order: the editor first (tab index 0), then every button, check box, list
// and knob in the order the window makes them. The TAB key moves along it (see Form_KeyDown), and
// a frame shows which of them has the focus.
#include <QApplication>
#include <QFocusFrame>
#include <algorithm>

#include "shell/form1.h"

namespace {

bool takesPartInTabOrder(const forms::Control& control) {
  switch (control.kind()) {
    case forms::ControlKind::CommandButton:
    case forms::ControlKind::CheckBox:
    case forms::ControlKind::ComboBox:
    case forms::ControlKind::TextBox:
      return true;
    case forms::ControlKind::PictureBox:
      return control.name() == QLatin1String("PictureVolumeButton") ||
             control.name() == QLatin1String("PictureSpeedButton") ||
             control.name() == QLatin1String("PicturePitchButton");
    default:
      return false;
  }
}

bool isEditor(const forms::Control& control) {
  return control.name() == QLatin1String("Text1");
}

bool canTakeFocus(const forms::Control& control) {
  const QWidget* widget = control.widget();
  // The editor's own widget holds the edit boxes, which take the focus.
  return widget && widget->isEnabled() && widget->isVisible() &&
         (isEditor(control) || widget->focusPolicy() != Qt::NoFocus);
}

}  // namespace

std::vector<forms::Control*> Form1::tabOrder() const {
  std::vector<forms::Control*> order;
  if (forms::Control* editor = find(QStringLiteral("Text1"))) order.push_back(editor);
  for (int i = 0; i < controlCount(); ++i) {
    forms::Control& candidate = control(i);
    if (takesPartInTabOrder(candidate)) order.push_back(&candidate);
  }
  return order;
}

forms::Control* Form1::focusedTabControl(const std::vector<forms::Control*>& order) const {
  const QWidget* focus = QApplication::focusWidget();
  if (!focus) return nullptr;
  for (forms::Control* control : order) {
    const QWidget* widget = control->widget();
    if (widget && (widget == focus || widget->isAncestorOf(focus))) return control;
  }
  return nullptr;
}

void Form1::showFocusFrame() {
  if (!focusFrame_) {
    focusFrame_ = new QFocusFrame(this);
    QPalette look = focusFrame_->palette();
    look.setColor(QPalette::WindowText, look.color(QPalette::Highlight));
    focusFrame_->setPalette(look);
  }
  forms::Control* focused = focusedTabControl(tabOrder());
  focusFrame_->setWidget(focused ? focused->widget() : nullptr);
}

void Form1::MoveFocusByTabIndex(bool backwards) {
  const std::vector<forms::Control*> order = tabOrder();
  forms::Control* focused = focusedTabControl(order);
  const auto at = std::find(order.begin(), order.end(), focused);
  const int current = at == order.end() ? -1 : static_cast<int>(at - order.begin());
  const int count = static_cast<int>(order.size());
  // From outside the order, forwards starts at the first candidate and backwards at the last.
  const int base = current >= 0 ? current : (backwards ? count : -1);
  // The nearest candidate after (or before) the focused one, wrapping around the ends.
  for (int step = 1; step <= count; ++step) {
    const int index = (((backwards ? base - step : base + step) % count) + count) % count;
    if (index == current) return;
    forms::Control* candidate = order[static_cast<size_t>(index)];
    if (!canTakeFocus(*candidate)) continue;
    if (isEditor(*candidate))
      controls().Text1->SetFocus();
    else
      candidate->setFocus();
    return;
  }
}

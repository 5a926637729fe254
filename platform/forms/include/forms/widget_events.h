// Events a control's widget receives that the control itself does not raise (a button's focus, a
// picture's double click), handed to a handler. The watcher lives as long as the widget.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>

namespace forms {

class WidgetEventWatcher : public QObject {
 public:
  WidgetEventWatcher(QWidget* watched, QEvent::Type type, std::function<void()> handler)
      : QObject(watched), type_(type), handler_(std::move(handler)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) handler_();
    return false;
  }

 private:
  QEvent::Type type_;
  std::function<void()> handler_;
};

}  // namespace forms

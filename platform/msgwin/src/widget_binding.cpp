// Handles for widgets: Qt's context-menu and file-drop events (and Shift+F10, the keyboard's other
// context-menu key) become kWmContextMenu and kWmDropFiles sent through the widget's procedure chain. The
// chain's first procedure hands a context menu back to the widget, so a replacer that swallows the message
// suppresses the menu.
#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "message_window.h"

namespace msgwin {
namespace {

const char* const kHandleProperty = "msgwin_hwnd";

Lparam packPoint(QPoint p) {
  return static_cast<Lparam>((static_cast<uint32_t>(p.y() & 0xFFFF) << 16) |
                             static_cast<uint32_t>(p.x() & 0xFFFF));
}

QPoint unpackPoint(Lparam l) {
  return {static_cast<int16_t>(l & 0xFFFF), static_cast<int16_t>((l >> 16) & 0xFFFF)};
}

QStringList localFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

class WidgetFilter : public QObject {
 public:
  WidgetFilter(detail::MessageWindow* window, QWidget* widget)
      : QObject(window), window_(window), widget_(widget) {}

  // The widget's own handling of a context menu: a copy of the event that this filter lets pass.
  Lresult showOwnMenu(Lparam lParam) {
    QObject* target = menuTarget_ ? menuTarget_ : widget_;
    QPoint global = lParam == -1 ? widget_->mapToGlobal(QPoint(0, 0)) : unpackPoint(lParam);
    QWidget* targetWidget = qobject_cast<QWidget*>(target);
    QPoint local = targetWidget ? targetWidget->mapFromGlobal(global) : QPoint();
    QContextMenuEvent copy(lParam == -1 ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse, local,
                           global);
    passThrough_ = true;
    QCoreApplication::sendEvent(target, &copy);
    passThrough_ = false;
    return 0;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::ContextMenu: {
        if (passThrough_) return false;
        auto* ce = static_cast<QContextMenuEvent*>(e);
        Lparam l = ce->reason() == QContextMenuEvent::Keyboard ? -1 : packPoint(ce->globalPos());
        QObject* saved = menuTarget_;
        menuTarget_ = watched;
        sendMessage(window_->hwnd(), kWmContextMenu, window_->hwnd(), l);
        menuTarget_ = saved;
        return true;
      }
      case QEvent::KeyPress: {
        // Shift+F10 asks for the context menu from the keyboard, as the Menu key does.
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() != Qt::Key_F10 || ke->modifiers() != Qt::ShiftModifier) return false;
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QCoreApplication::sendEvent(watched, &menu);
        return true;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // A window that does not accept files refuses them, rather than taking their names as text.
        auto* de = static_cast<QDropEvent*>(e);
        if (localFiles(de->mimeData()).isEmpty()) return false;
        if (acceptsFiles())
          de->acceptProposedAction();
        else
          de->ignore();
        return true;
      }
      case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        QStringList files = localFiles(de->mimeData());
        if (files.isEmpty()) return false;
        if (!acceptsFiles()) {
          de->ignore();
          return true;
        }
        Hdrop drop = makeDrop(files);
        sendMessage(window_->hwnd(), kWmDropFiles, drop, 0);
        dragFinish(drop);
        de->acceptProposedAction();
        return true;
      }
      default:
        return false;
    }
  }

 private:
  bool acceptsFiles() const { return (window_->exStyle & kWsExAcceptFiles) != 0; }

  detail::MessageWindow* window_;
  QWidget* widget_;
  QObject* menuTarget_ = nullptr;
  bool passThrough_ = false;
};

}  // namespace

Hwnd attachWidget(QWidget* widget) {
  if (!widget) return 0;
  QVariant known = widget->property(kHandleProperty);
  if (known.isValid() && isWindow(known.value<Hwnd>())) return known.value<Hwnd>();

  Hwnd hwnd = detail::nextHandle();
  // Child of the widget: the handle dies with it.
  auto* window = new detail::MessageWindow(hwnd, nullptr, widget);
  window->setParent(widget);
  window->exStyle = kWsExClientEdge;
  auto* filter = new WidgetFilter(window, widget);
  window->replaceProc([filter](Hwnd h, uint32_t msg, Wparam w, Lparam l) -> Lresult {
    if (msg == kWmContextMenu) return filter->showOwnMenu(l);
    return defWindowProc(h, msg, w, l);
  });
  widget->installEventFilter(filter);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) area->viewport()->installEventFilter(filter);
  widget->setProperty(kHandleProperty, QVariant::fromValue(hwnd));
  detail::registerWindow(window);
  return hwnd;
}

uint32_t windowExStyle(Hwnd hwnd) {
  uint32_t style = 0;
  detail::withWindow(hwnd, [&](detail::MessageWindow& w) { style = w.exStyle; });
  return style;
}

void setWindowExStyle(Hwnd hwnd, uint32_t style) {
  detail::MessageWindow* window = detail::findWindow(hwnd);
  if (!window) return;
  window->exStyle = style;
  if (QWidget* widget = window->widget(); widget && (style & kWsExAcceptFiles)) {
    widget->setAcceptDrops(true);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) area->viewport()->setAcceptDrops(true);
  }
}

}  // namespace msgwin

/*
 * Runs the form's life cycle on a QMainWindow: load once, show or show modally, unload with
 * Form_QueryUnload and Form_Unload able to cancel. Controls live in controls_, in order of adding;
 * lookups, tab order and Enter/Esc handling scan that order. Sizes and positions are in twips and
 * cover the outer frame, while scaleWidth and scaleHeight cover the client area alone. Access keys
 * of visible top-level menu items are gathered so that control captions can drop clashing
 * mnemonics. Key preview installs an application-wide key router that feeds the form's key
 * handlers first.
 */
#include "forms/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>

#include "forms/access_keys.h"
#include "forms/units.h"

namespace forms {

Form::Form(const QString& name) : name_(name), client_(new QWidget(this)) {
  setObjectName(name);
  setCentralWidget(client_);
  // Closing only hides the window; the Form object outlives its close so its owner decides when it
  // is destroyed.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

Form::~Form() {
  // Controls go before the widgets that hold them.
  controls_.clear();
}

void Form::load() {
  if (loaded_) return;
  loaded_ = true;
  Form_Load();
}

bool Form::unload(int mode) {
  // A second unload succeeds at once; a cancel from either handler leaves the form loaded and on
  // screen.
  if (unloaded_) return true;
  int cancel = 0;
  Form_QueryUnload(cancel, mode);
  if (cancel) return false;
  Form_Unload(cancel);
  if (cancel) return false;
  unloaded_ = true;
  hide();
  // The router is only unhooked here; it stays a child of the form and is deleted with it.
  if (preview_) qApp->removeEventFilter(preview_);
  if (onUnloaded) onUnloaded(*this);
  return true;
}

void Form::showForm(Form* owner) {
  load();
  // Form_Load may have unloaded the form already, in which case nothing is shown.
  if (unloaded_) return;
  if (owner && parentWidget() != owner) {
    Qt::WindowFlags flags = windowFlags();
    // setParent resets the window flags, so Qt::Window is passed along to keep the form a separate
    // window owned by the owner, not one embedded in it.
    setParent(owner, flags | Qt::Window);
  }
  show();
  raise();
}

void Form::showModal(Form* owner) {
  setWindowModality(Qt::ApplicationModal);
  showForm(owner);
  QEventLoop loop;
  QPointer<Form> self(this);
  while (self && isVisible() && !unloaded_) loop.processEvents(QEventLoop::WaitForMoreEvents);
  if (self) setWindowModality(Qt::NonModal);
}

void Form::setBorderStyle(BorderStyle style) {
  // Sizable forms get min and max buttons and lose any size limits; other styles get a fixed-size
  // frame.
  Qt::WindowFlags flags =
      windowFlags() | Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  if (style == BorderStyle::Sizable) {
    flags |= Qt::WindowMinMaxButtonsHint;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    flags &= ~Qt::WindowMinMaxButtonsHint;
    flags |= Qt::MSWindowsFixedSizeDialogHint;
  }
  setWindowFlags(flags);
}

void Form::setShowInTaskbar(bool on) {
  // A dialog window that has an owner is kept out of the taskbar. It is no tool window: a tool
  // window is not activated when shown, and Qt hands its Alt keys to the owner's window.
  Qt::WindowFlags flags = windowFlags() & ~Qt::WindowType_Mask;
  setWindowFlags(flags | (on ? Qt::Window : Qt::Dialog));
}

void Form::setKeyPreview(bool on) {
  keyPreview_ = on;
  if (on && !preview_) {
    preview_ =
        new KeyRouter({[this](int& k, int& s) { Form_KeyDown(k, s); }, [this](int& a) { Form_KeyPress(a); },
                       [this](int& k, int& s) { Form_KeyUp(k, s); }},
                      this);
    // Only the first delivery of a key: Qt offers it again to each parent it propagates to.
    preview_->accepts = [this](QObject* receiver) {
      auto* w = qobject_cast<QWidget*>(receiver);
      // Only widgets in this window, and only the focus widget, or the form itself when nothing
      // has focus.
      if (!w || w->window() != this) return false;
      QWidget* focus = QApplication::focusWidget();
      return w == (focus ? focus : this);
    };
    qApp->installEventFilter(preview_);
  } else if (!on && preview_) {
    qApp->removeEventFilter(preview_);
    delete preview_;
    preview_ = nullptr;
  }
}

int Form::frameExtraWidth() const {
  // The outer frame's width minus the client area's width, which covers borders and any docked
  // bars.
  return frameGeometry().width() - client_->width();
}
int Form::frameExtraHeight() const {
  return frameGeometry().height() - client_->height();
}

int Form::left() const {
  return pixelsToTwips(frameGeometry().x());
}
int Form::top() const {
  return pixelsToTwips(frameGeometry().y());
}
int Form::width() const {
  return pixelsToTwips(frameGeometry().width());
}
int Form::height() const {
  return pixelsToTwips(frameGeometry().height());
}

void Form::setLeft(double twips) {
  move(twipsToPixels(twips), frameGeometry().y());
}
void Form::setTop(double twips) {
  move(frameGeometry().x(), twipsToPixels(twips));
}

void Form::setWidth(double twips) {
  int outer = twipsToPixels(twips);
  // The twips give the outer frame size; subtracting the frame extra gives the inner size to
  // resize to. For an 800 px request with a 816 px frame around an 800 px window, the window
  // becomes 784 px wide.
  resize(std::max(0, outer - (frameGeometry().width() - QMainWindow::width())), QMainWindow::height());
}

void Form::setHeight(double twips) {
  int outer = twipsToPixels(twips);
  resize(QMainWindow::width(), std::max(0, outer - (frameGeometry().height() - QMainWindow::height())));
}

int Form::scaleWidth() const {
  return pixelsToTwips(client_->width());
}
int Form::scaleHeight() const {
  return pixelsToTwips(client_->height());
}

WindowState Form::windowState() const {
  Qt::WindowStates s = QMainWindow::windowState();
  if (s & Qt::WindowMinimized) return WindowState::Minimized;
  if (s & Qt::WindowMaximized) return WindowState::Maximized;
  return WindowState::Normal;
}

void Form::setWindowState(WindowState state) {
  switch (state) {
    case WindowState::Minimized:
      QMainWindow::setWindowState(Qt::WindowMinimized);
      break;
    case WindowState::Maximized:
      QMainWindow::setWindowState(Qt::WindowMaximized);
      break;
    case WindowState::Normal:
      QMainWindow::setWindowState(Qt::WindowNoState);
      break;
  }
}

void Form::remove(Control& control) {
  // Erasing the owning pointer destroys the control and, through its destructor, its widget.
  for (auto it = controls_.begin(); it != controls_.end(); ++it) {
    if (it->get() == &control) {
      controls_.erase(it);
      return;
    }
  }
}

Control* Form::find(const QString& name, int index) const {
  for (const auto& c : controls_)
    if (c->index() == index && c->name().compare(name, Qt::CaseInsensitive) == 0) return c.get();
  return nullptr;
}

std::vector<Control*> Form::controlArray(const QString& name) const {
  std::vector<Control*> members;
  for (const auto& c : controls_)
    if (c->index() >= 0 && c->name().compare(name, Qt::CaseInsensitive) == 0) members.push_back(c.get());
  // Only members with an index of zero or more, returned in index order whatever the order of
  // adding.
  std::sort(members.begin(), members.end(), [](Control* a, Control* b) { return a->index() < b->index(); });
  return members;
}

void Form::menuBarChanged() {
  QString keys;
  for (const auto& c : controls_) {
    auto* item = dynamic_cast<MenuItem*>(c.get());
    // Only visible items on the menu bar itself count; submenu items have a parent.
    if (!item || item->parentItem() || !item->visible()) continue;
    const QChar key = accessKeyOf(item->caption());
    if (!key.isNull()) keys += key;
  }
  // Captions are redrawn only when the set of keys actually changed.
  if (keys == menuBarKeys_) return;
  menuBarKeys_ = keys;
  refreshCaptions();
}

Control* Form::nextInTabOrder(const Control& control) const {
  bool after = false;
  for (const auto& c : controls_) {
    // Follows the order of adding, skips controls that do not take Tab focus, and gives null after
    // the last control rather than wrapping around.
    if (after && c->widget() && (c->widget()->focusPolicy() & Qt::TabFocus)) return c.get();
    if (c.get() == &control) after = true;
  }
  return nullptr;
}

void Form::refreshCaptions() {
  for (const auto& c : controls_) c->refreshCaption();
}

void Form::showEvent(QShowEvent* event) {
  // Labels whose caption was set before the control after them was added find it now.
  refreshCaptions();
  QMainWindow::showEvent(event);
}

void Form::closeEvent(QCloseEvent* event) {
  // A close from the window frame runs the full unload with kFormControlMenu as the mode; an
  // ignored event keeps the window open.
  if (unloaded_ || unload(kFormControlMenu))
    event->accept();
  else
    event->ignore();
}

void Form::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Resize handlers run only between load and unload.
  if (loaded_ && !unloaded_) Form_Resize();
}

void Form::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Minimising and restoring count as resizes, as the program's Resize handlers expect.
  if (event->type() == QEvent::WindowStateChange && loaded_ && !unloaded_) Form_Resize();
}

void Form::keyPressEvent(QKeyEvent* event) {
  // Enter and Esc that no control took press the default and the cancel button.
  bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  bool escape = event->key() == Qt::Key_Escape;
  if ((enter || escape) && event->modifiers() == Qt::NoModifier) {
    for (const auto& c : controls_) {
      auto* button = dynamic_cast<CommandButton*>(c.get());
      if (!button || !button->widget()->isEnabled() || !button->widget()->isVisible()) continue;
      if ((enter && static_cast<QPushButton*>(button->widget())->isDefault()) ||
          (escape && button->isCancel())) {
        // The first matching button in the order of adding is pressed, and the key goes no
        // further.
        button->click();
        return;
      }
    }
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace forms

/*
 * Builds menu entries from QActions placed on the form's menu bar or in a parent item's submenu.
 * Items have no widget, so enablement, visibility and checking go to the action. A new member of a
 * control array goes right after the array's last existing sibling. The check mark changes only in
 * code, never from a click alone. Caption or visibility changes on a top-level item make the form
 * recompute its menu bar access keys. Popup menus show an item's submenu.
 */
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>

#include "forms/controls.h"
#include "forms/form.h"

namespace forms {
namespace {

// Where a new member of a control array goes: right after the last member already there.
QAction* insertBefore(Form& form, const QString& name, MenuItem* parent, const QList<QAction*>& siblings) {
  QAction* last = nullptr;
  for (Control* c : form.controlArray(name)) {
    auto* item = dynamic_cast<MenuItem*>(c);
    if (item && item->parentItem() == parent) last = item->action();
  }
  // Null tells insertAction to append at the end.
  if (!last) return nullptr;
  qsizetype at = siblings.indexOf(last);
  return at >= 0 && at + 1 < siblings.size() ? siblings[at + 1] : nullptr;
}

}  // namespace

MenuItem::MenuItem(Form& form, const QString& name, int index, MenuItem* parent)
    : Control(form, name, index, ControlKind::MenuItem, nullptr),
      parent_(parent),
      action_(new QAction(&form)) {
  QWidget* container = parent ? static_cast<QWidget*>(parent->submenu()) : form.menuBar();
  // The sibling search runs only for array members.
  bool inArray = index >= 0 && !form.controlArray(name).empty();
  QAction* before = inArray ? insertBefore(form, name, parent, container->actions()) : nullptr;
  container->insertAction(before, action_);
  QObject::connect(action_, &QAction::triggered, [this] {
    // Qt flips a checkable action before triggered fires; flipping it back leaves the mark for the
    // Click handler to set.
    if (action_->isCheckable()) action_->setChecked(!action_->isChecked());  // undo Qt's own toggle
    if (onClick) onClick();
  });
}

MenuItem::~MenuItem() {
  // The submenu has no parent and the action is deleted here rather than waiting for the form.
  delete submenu_;
  delete action_;
}

QString MenuItem::caption() const {
  return caption_;
}

void MenuItem::setCaption(const QString& text) {
  caption_ = text;
  // A separator drawn with text would show the "-" as a section title.
  const bool separator = text == QLatin1String("-");
  // A caption of "-" makes the item a separator.
  action_->setSeparator(separator);
  action_->setText(separator ? QString() : text);
  if (!parent_) form().menuBarChanged();
}

bool MenuItem::enabled() const {
  return action_->isEnabled();
}
void MenuItem::setEnabled(bool on) {
  action_->setEnabled(on);
}
bool MenuItem::visible() const {
  return action_->isVisible();
}
void MenuItem::setVisible(bool on) {
  action_->setVisible(on);
  if (!parent_) form().menuBarChanged();
}
bool MenuItem::checked() const {
  return action_->isChecked();
}

void MenuItem::setChecked(bool on) {
  // A check mark never toggles by itself: the item's Click handler decides.
  action_->setCheckable(on || action_->isCheckable());
  action_->setChecked(on);
}

QMenu* MenuItem::submenu() {
  if (!submenu_) {
    submenu_ = new QMenu;
    // Created on first use; attaching it to the action makes the item open it.
    action_->setMenu(submenu_);
    QObject::connect(submenu_, &QMenu::aboutToShow, [this] {
      if (onOpening) onOpening();
    });
  }
  return submenu_;
}

void MenuItem::click() {
  // Honours the enabled state as a user click would, without touching the check mark.
  if (action_->isEnabled() && onClick) onClick();
}

void Form::popupMenu(MenuItem& item) {
  popupMenu(item, QCursor::pos());
}

void Form::popupMenu(MenuItem& item, QPoint globalPoint) {
  // Creates the submenu if needed and opens it at the given screen point.
  item.submenu()->popup(globalPoint);
}

}  // namespace forms

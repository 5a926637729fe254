// Combo boxes and list boxes. Sorted boxes place a new item before the first item that is
// greater without regard to letter case, so items that compare equal keep the order of adding.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "forms/controls.h"
#include "forms/form.h"

namespace forms {
namespace {

// Item data is kept under a role of its own, away from the roles Qt uses.
constexpr int kDataRole = Qt::UserRole + 1;

template <class Count, class At>
int sortedPlace(const QString& text, Count count, At at) {
  int n = count();
  for (int i = 0; i < n; ++i)
    if (QString::compare(at(i), text, Qt::CaseInsensitive) > 0) return i;
  return n;
}

}  // namespace

ComboBox::ComboBox(Form& form, const QString& name, int index, Style style, bool sorted)
    : Control(form, name, index, ControlKind::ComboBox, new QComboBox),
      box_(static_cast<QComboBox*>(widget())),
      sorted_(sorted) {
  // Only the DropDownCombo style gets an edit field; NoInsert stops Enter from adding the typed
  // text as an item.
  box_->setEditable(style == Style::DropDownCombo);
  box_->setInsertPolicy(QComboBox::NoInsert);
  // activated is emitted only for user choices; setListIndex calls onClick itself.
  QObject::connect(box_, &QComboBox::activated, [this](int) {
    if (onClick) onClick();
  });
  if (box_->lineEdit()) {
    // textEdited fires only for typing, so setText raises no Change event.
    QObject::connect(box_->lineEdit(), &QLineEdit::textEdited, [this](const QString&) {
      if (onChange) onChange();
    });
  }
}

void ComboBox::addItem(const QString& text, int at) {
  int n = box_->count();
  // A sorted box ignores the requested place; otherwise a place out of range appends.
  if (sorted_)
    at = sortedPlace(
        text, [&] { return box_->count(); }, [&](int i) { return box_->itemText(i); });
  else if (at < 0 || at > n)
    at = n;
  // Signals stay blocked while the item and its data go in, so no index-change signal is emitted
  // mid-insert.
  box_->blockSignals(true);
  box_->insertItem(at, text);
  box_->setItemData(at, QVariant::fromValue<qlonglong>(0), kDataRole);
  // Adding to an empty box must not choose the item, as the platform's list does not.
  if (n == 0) box_->setCurrentIndex(-1);
  box_->blockSignals(false);
  // newIndex_ keeps where the last item landed, which matters for sorted boxes.
  newIndex_ = at;
}

void ComboBox::removeItem(int at) {
  box_->removeItem(at);
}

void ComboBox::clear() {
  box_->clear();
  newIndex_ = -1;
}

int ComboBox::listCount() const {
  return box_->count();
}
QString ComboBox::list(int at) const {
  return box_->itemText(at);
}
intptr_t ComboBox::itemData(int at) const {
  return static_cast<intptr_t>(box_->itemData(at, kDataRole).toLongLong());
}

void ComboBox::setItemData(int at, intptr_t data) {
  box_->setItemData(at, QVariant::fromValue<qlonglong>(data), kDataRole);
}

int ComboBox::listIndex() const {
  return box_->currentIndex();
}

void ComboBox::setListIndex(int at) {
  // An index past the end clears the choice; onClick runs even when the index did not change.
  box_->setCurrentIndex(at < box_->count() ? at : -1);
  if (onClick) onClick();
}

QString ComboBox::text() const {
  return box_->currentText();
}

void ComboBox::setText(const QString& text) {
  if (box_->isEditable())
    box_->setEditText(text);
  else
    box_->setCurrentIndex(box_->findText(text, Qt::MatchFixedString));
}

ListBox::ListBox(Form& form, const QString& name, int index, bool sorted)
    : Control(form, name, index, ControlKind::ListBox, new QListWidget),
      list_(static_cast<QListWidget*>(widget())),
      sorted_(sorted) {
  // Only mouse clicks on items reach onClick; keyboard moves do not.
  QObject::connect(list_, &QListWidget::itemClicked, [this](QListWidgetItem*) {
    if (onClick) onClick();
  });
}

void ListBox::addItem(const QString& text, int at) {
  int n = list_->count();
  if (sorted_)
    at = sortedPlace(
        text, [&] { return list_->count(); }, [&](int i) { return list_->item(i)->text(); });
  else if (at < 0 || at > n)
    at = n;
  list_->insertItem(at, text);
  newIndex_ = at;
}

void ListBox::removeItem(int at) {
  // takeItem gives null for a place out of range, and deleting null does nothing.
  delete list_->takeItem(at);
}

void ListBox::clear() {
  list_->clear();
  newIndex_ = -1;
}

int ListBox::listCount() const {
  return list_->count();
}
QString ListBox::list(int at) const {
  // A place out of range gives an empty string instead of reaching a null item.
  return list_->item(at) ? list_->item(at)->text() : QString();
}

intptr_t ListBox::itemData(int at) const {
  return list_->item(at) ? static_cast<intptr_t>(list_->item(at)->data(kDataRole).toLongLong()) : 0;
}

void ListBox::setItemData(int at, intptr_t data) {
  if (list_->item(at)) list_->item(at)->setData(kDataRole, QVariant::fromValue<qlonglong>(data));
}

int ListBox::listIndex() const {
  return list_->currentRow();
}

void ListBox::setListIndex(int at) {
  // As in the combo box, onClick fires for every programmatic choice.
  list_->setCurrentRow(at);
  if (onClick) onClick();
}

}  // namespace forms

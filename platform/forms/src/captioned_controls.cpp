// Labels, frames, buttons, check boxes, option buttons and text boxes.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "forms/access_keys.h"
#include "forms/controls.h"
#include "forms/form.h"

namespace forms {

// Labels wrap and align top-left by default; a wrapping label asks for no caption width in
// captionWidthNeeded, so growToCaptions never widens it.
Label::Label(Form& form, const QString& name, int index)
    : Control(form, name, index, ControlKind::Label, new QLabel) {
  static_cast<QLabel*>(widget())->setWordWrap(true);
  static_cast<QLabel*>(widget())->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Label::setCaption(const QString& text) {
  caption_ = text;
  refreshCaption();
}

// A buddy is bound only when the access key is a letter or digit. "&Name" gives 'n', so the next
// focusable control in tab order becomes the buddy. "Tom & Jerry" gives ' ', so there is no buddy.
// When nextInTabOrder finds nothing, any earlier buddy is cleared.
void Label::refreshCaption() {
  auto* label = static_cast<QLabel*>(widget());
  const QString shown = shownCaption(caption_);
  // A label shows its "&" as such unless an access key binds it to a control; status texts that
  // hold a file name's "& " stay as they are.
  Control* buddy = accessKeyOf(shown).isLetterOrNumber() ? form().nextInTabOrder(*this) : nullptr;
  label->setBuddy(buddy ? buddy->widget() : nullptr);
  label->setText(shown);
}

void Label::setWordWrap(bool on) {
  static_cast<QLabel*>(widget())->setWordWrap(on);
}

Frame::Frame(Form& form, const QString& name, int index)
    : Control(form, name, index, ControlKind::Frame, new QGroupBox) {}

void Frame::setCaption(const QString& text) {
  caption_ = text;
  refreshCaption();
}
// A borderless frame keeps caption_ but shows an empty title; captionWidthNeeded then returns 0
// for it.
void Frame::refreshCaption() {
  static_cast<QGroupBox*>(widget())->setTitle(borderless_ ? QString() : shownCaption(caption_));
}
// The flag is set before setCaption so that the refresh sees the new style and hides or restores
// the title.
void Frame::setBorderless(bool on) {
  borderless_ = on;
  widget()->setStyleSheet(on ? QStringLiteral("QGroupBox { border: none; margin: 0; padding: 0; }")
                             : QString());
  setCaption(caption_);
}

CommandButton::CommandButton(Form& form, const QString& name, int index)
    : Control(form, name, index, ControlKind::CommandButton, new QPushButton) {
  QObject::connect(static_cast<QPushButton*>(widget()), &QPushButton::clicked, [this] {
    if (onClick) onClick();
  });
}

void CommandButton::setCaption(const QString& text) {
  caption_ = text;
  refreshCaption();
}
void CommandButton::refreshCaption() {
  static_cast<QPushButton*>(widget())->setText(shownCaption(caption_));
}
void CommandButton::setDefault(bool on) {
  static_cast<QPushButton*>(widget())->setDefault(on);
}
void CommandButton::setCancel(bool on) {
  cancel_ = on;
}

// A disabled button does nothing. Otherwise QPushButton::click emits clicked, which reaches
// onClick through the connection made in the constructor.
void CommandButton::click() {
  if (widget()->isEnabled()) static_cast<QPushButton*>(widget())->click();
}

CheckBox::CheckBox(Form& form, const QString& name, int index)
    : Control(form, name, index, ControlKind::CheckBox, new QCheckBox) {
  // stateChanged also fires when setValue changes the state from code, so onClick runs for those
  // changes too. Setting the same state again raises nothing.
  QObject::connect(static_cast<QCheckBox*>(widget()), &QCheckBox::stateChanged, [this](int) {
    if (onClick) onClick();
  });
}

void CheckBox::setCaption(const QString& text) {
  caption_ = text;
  refreshCaption();
}
void CheckBox::refreshCaption() {
  static_cast<QCheckBox*>(widget())->setText(shownCaption(caption_));
}

// Maps the check state to 0 (unchecked), 1 (checked) and 2 (grayed).
int CheckBox::value() const {
  switch (static_cast<QCheckBox*>(widget())->checkState()) {
    case Qt::Checked:
      return 1;
    case Qt::PartiallyChecked:
      return 2;
    default:
      return 0;
  }
}

// Any value other than 1 or 2 unchecks the box, so 5 reads back as 0. Tristate is switched on for
// 2 and never switched off here.
void CheckBox::setValue(int value) {
  auto* box = static_cast<QCheckBox*>(widget());
  if (value == 2) box->setTristate(true);
  box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

OptionButton::OptionButton(Form& form, const QString& name, int index)
    : Control(form, name, index, ControlKind::OptionButton, new QRadioButton) {
  // toggled fires on the button being unchecked as well as on the one being checked. Only the
  // checked side calls onClick, so switching within a group raises one click.
  QObject::connect(static_cast<QRadioButton*>(widget()), &QRadioButton::toggled, [this](bool on) {
    if (on && onClick) onClick();
  });
}

void OptionButton::setCaption(const QString& text) {
  caption_ = text;
  refreshCaption();
}
void OptionButton::refreshCaption() {
  static_cast<QRadioButton*>(widget())->setText(shownCaption(caption_));
}
bool OptionButton::value() const {
  return static_cast<QRadioButton*>(widget())->isChecked();
}
void OptionButton::setValue(bool on) {
  static_cast<QRadioButton*>(widget())->setChecked(on);
}

namespace {
// In a multi-line box Tab moves the focus instead of typing a tab character.
QWidget* makeTextWidget(bool multiLine) {
  if (!multiLine) return new QLineEdit;
  auto* edit = new QPlainTextEdit;
  edit->setTabChangesFocus(true);
  return edit;
}
}  // namespace

// Exactly one of edit_ and line_ is set, and every text method branches on edit_.
TextBox::TextBox(Form& form, const QString& name, int index, bool multiLine)
    : Control(form, name, index, ControlKind::TextBox, makeTextWidget(multiLine)) {
  if (multiLine) {
    edit_ = static_cast<QPlainTextEdit*>(widget());
    QObject::connect(edit_, &QPlainTextEdit::textChanged, [this] {
      if (onChange) onChange();
    });
  } else {
    line_ = static_cast<QLineEdit*>(widget());
    QObject::connect(line_, &QLineEdit::textChanged, [this](const QString&) {
      if (onChange) onChange();
    });
  }
}

QString TextBox::text() const {
  // Line breaks of a multi-line box read back as CR LF, as everywhere in the program's texts.
  return edit_ ? edit_->toPlainText().replace(QChar('\n'), QStringLiteral("\r\n")) : line_->text();
}

// The early return keeps onChange from firing when nothing changes. The comparison goes through
// text(), so "a\r\nb" matches a multi-line box already holding "a\nb". Stored text uses "\n" only.
void TextBox::setText(const QString& text) {
  if (text == this->text()) return;
  if (edit_) {
    QString plain = text;
    edit_->setPlainText(plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  } else {
    line_->setText(text);
  }
}

// Read-only still lets the user select and copy the text.
void TextBox::setLocked(bool on) {
  if (edit_)
    edit_->setReadOnly(on);
  else
    line_->setReadOnly(on);
}

void TextBox::selectAll() {
  if (edit_)
    edit_->selectAll();
  else
    line_->selectAll();
}

}  // namespace forms

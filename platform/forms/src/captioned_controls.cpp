// Labels, frames, buttons, check boxes, option buttons and text boxes.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "forms/controls.h"
#include "forms/form.h"

namespace forms {

Label::Label(Form& form, const QString& name, int index)
    : Control(form, name, index, ControlKind::Label, new QLabel) {
  static_cast<QLabel*>(widget())->setWordWrap(true);
  static_cast<QLabel*>(widget())->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QString Label::caption() const {
  return static_cast<QLabel*>(widget())->text();
}
void Label::setCaption(const QString& text) {
  static_cast<QLabel*>(widget())->setText(text);
}

Frame::Frame(Form& form, const QString& name, int index)
    : Control(form, name, index, ControlKind::Frame, new QGroupBox) {}

QString Frame::caption() const {
  return caption_;
}
void Frame::setCaption(const QString& text) {
  caption_ = text;
  static_cast<QGroupBox*>(widget())->setTitle(borderless_ ? QString() : text);
}
void Frame::setBorderless(bool on) {
  borderless_ = on;
  widget()->setStyleSheet(on ? QStringLiteral("QGroupBox { border: none; margin: 0; padding: 0; }") : QString());
  setCaption(caption_);
}

CommandButton::CommandButton(Form& form, const QString& name, int index)
    : Control(form, name, index, ControlKind::CommandButton, new QPushButton) {
  QObject::connect(static_cast<QPushButton*>(widget()), &QPushButton::clicked, [this] {
    if (onClick) onClick();
  });
}

QString CommandButton::caption() const {
  return static_cast<QPushButton*>(widget())->text();
}
void CommandButton::setCaption(const QString& text) {
  static_cast<QPushButton*>(widget())->setText(text);
}
void CommandButton::setDefault(bool on) {
  static_cast<QPushButton*>(widget())->setDefault(on);
}
void CommandButton::setCancel(bool on) {
  cancel_ = on;
}

void CommandButton::click() {
  if (widget()->isEnabled()) static_cast<QPushButton*>(widget())->click();
}

CheckBox::CheckBox(Form& form, const QString& name, int index)
    : Control(form, name, index, ControlKind::CheckBox, new QCheckBox) {
  QObject::connect(static_cast<QCheckBox*>(widget()), &QCheckBox::stateChanged, [this](int) {
    if (onClick) onClick();
  });
}

QString CheckBox::caption() const {
  return static_cast<QCheckBox*>(widget())->text();
}
void CheckBox::setCaption(const QString& text) {
  static_cast<QCheckBox*>(widget())->setText(text);
}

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

void CheckBox::setValue(int value) {
  auto* box = static_cast<QCheckBox*>(widget());
  if (value == 2) box->setTristate(true);
  box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

OptionButton::OptionButton(Form& form, const QString& name, int index)
    : Control(form, name, index, ControlKind::OptionButton, new QRadioButton) {
  QObject::connect(static_cast<QRadioButton*>(widget()), &QRadioButton::toggled, [this](bool on) {
    if (on && onClick) onClick();
  });
}

QString OptionButton::caption() const {
  return static_cast<QRadioButton*>(widget())->text();
}
void OptionButton::setCaption(const QString& text) {
  static_cast<QRadioButton*>(widget())->setText(text);
}
bool OptionButton::value() const {
  return static_cast<QRadioButton*>(widget())->isChecked();
}
void OptionButton::setValue(bool on) {
  static_cast<QRadioButton*>(widget())->setChecked(on);
}

namespace {
QWidget* makeTextWidget(bool multiLine) {
  if (!multiLine) return new QLineEdit;
  auto* edit = new QPlainTextEdit;
  edit->setTabChangesFocus(true);
  return edit;
}
}  // namespace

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

void TextBox::setText(const QString& text) {
  if (text == this->text()) return;
  if (edit_) {
    QString plain = text;
    edit_->setPlainText(plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  } else {
    line_->setText(text);
  }
}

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

// The kinds of controls a form holds. Each is made with Form::add<Kind>(name [, index]) and
// owned by the form; events are plain callbacks that the form's code assigns.
//
//   Label, Frame, CommandButton, CheckBox, OptionButton   captioned controls
//   TextBox        single-line or multi-line text entry
//   ComboBox       drop-down list or drop-down combo, optionally sorted, with item data;
//                  setting ListIndex by program raises Click like a user's choice
//   ListBox        a list with item data
//   PictureBox     a picture and a container for other controls
//   Slider         a track bar
//   Timer          interval and enabled, raises Timer; no place on the form
//   Line           a line from (X1, Y1) to (X2, Y2) in twips
//   MenuItem       a menu bar entry, submenu or command; check mark; control arrays of items
//   UserControl    any widget of the program's own (the editor, for one) placed on the form
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "forms/control.h"

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSlider;
class QTimer;

namespace forms {

// A label's access key moves the focus to the control after it in the tab order.
class Label : public Control {
 public:
  Label(Form& form, const QString& name, int index);
  bool hasCaption() const override { return true; }
  QString caption() const override { return caption_; }
  void setCaption(const QString& text) override;
  void refreshCaption() override;
  // A label wraps its caption at its width unless this is turned off.
  void setWordWrap(bool on);

 private:
  QString caption_;
};

class Frame : public Control {
 public:
  Frame(Form& form, const QString& name, int index);
  bool hasCaption() const override { return true; }
  QString caption() const override { return caption_; }
  void setCaption(const QString& text) override;
  void refreshCaption() override;
  // A borderless frame only holds its controls: it keeps its caption but draws neither the caption
  // nor a border.
  void setBorderless(bool on);
  bool borderless() const { return borderless_; }

 private:
  QString caption_;
  bool borderless_ = false;
};

class CommandButton : public Control {
 public:
  CommandButton(Form& form, const QString& name, int index);
  bool hasCaption() const override { return true; }
  QString caption() const override { return caption_; }
  void setCaption(const QString& text) override;
  void refreshCaption() override;
  // Enter presses the default button of the form, Esc its cancel button.
  void setDefault(bool on);
  void setCancel(bool on);
  bool isCancel() const { return cancel_; }
  void click();  // as the user's click, when enabled
  std::function<void()> onClick;

 private:
  QString caption_;
  bool cancel_ = false;
};

class CheckBox : public Control {
 public:
  CheckBox(Form& form, const QString& name, int index);
  bool hasCaption() const override { return true; }
  QString caption() const override { return caption_; }
  void setCaption(const QString& text) override;
  void refreshCaption() override;
  int value() const;         // 0 unchecked, 1 checked, 2 grayed
  void setValue(int value);  // raises Click when the value changes
  std::function<void()> onClick;

 private:
  QString caption_;
};

class OptionButton : public Control {
 public:
  OptionButton(Form& form, const QString& name, int index);
  bool hasCaption() const override { return true; }
  QString caption() const override { return caption_; }
  void setCaption(const QString& text) override;
  void refreshCaption() override;
  bool value() const;
  void setValue(bool on);
  std::function<void()> onClick;

 private:
  QString caption_;
};

class TextBox : public Control {
 public:
  TextBox(Form& form, const QString& name, int index, bool multiLine = false);
  QString text() const;
  void setText(const QString& text);  // raises Change when the text differs
  bool multiLine() const { return edit_ != nullptr; }
  void setLocked(bool on);
  void selectAll();
  std::function<void()> onChange;

 private:
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* edit_ = nullptr;
};

class ComboBox : public Control {
 public:
  enum class Style { DropDownCombo, DropDownList };
  ComboBox(Form& form, const QString& name, int index, Style style = Style::DropDownList,
           bool sorted = false);

  // Adds at the end, at `at`, or (for a sorted box, ignoring `at`) at its sorted place without
  // regard to letter case; newIndex() names where it went.
  void addItem(const QString& text, int at = -1);
  void removeItem(int at);
  void clear();
  int listCount() const;
  QString list(int at) const;
  int newIndex() const { return newIndex_; }
  intptr_t itemData(int at) const;
  void setItemData(int at, intptr_t data);
  int listIndex() const;      // -1 when nothing is chosen
  void setListIndex(int at);  // raises Click, also when the index stays the same
  QString text() const;
  void setText(const QString& text);
  std::function<void()> onClick;   // a choice from the list, by the user or by program
  std::function<void()> onChange;  // typing into a drop-down combo

 private:
  QComboBox* box_;
  bool sorted_;
  int newIndex_ = -1;
};

class ListBox : public Control {
 public:
  ListBox(Form& form, const QString& name, int index, bool sorted = false);
  void addItem(const QString& text, int at = -1);
  void removeItem(int at);
  void clear();
  int listCount() const;
  QString list(int at) const;
  int newIndex() const { return newIndex_; }
  intptr_t itemData(int at) const;
  void setItemData(int at, intptr_t data);
  int listIndex() const;
  void setListIndex(int at);  // raises Click
  std::function<void()> onClick;

 private:
  QListWidget* list_;
  bool sorted_;
  int newIndex_ = -1;
};

class PictureBox : public Control {
 public:
  PictureBox(Form& form, const QString& name, int index);
  void setPicture(const QPixmap& picture);  // an empty pixmap clears it
  QPixmap picture() const;
};

class Slider : public Control {
 public:
  Slider(Form& form, const QString& name, int index);
  void setRange(int min, int max);
  int min() const;
  int max() const;
  int value() const;
  void setValue(int value);        // raises Change when it changes
  std::function<void()> onChange;  // the value changed (by user or program)
  std::function<void()> onScroll;  // the user drags the thumb

 private:
  QSlider* slider_;
};

class Timer : public Control {
 public:
  Timer(Form& form, const QString& name, int index);
  bool enabled() const override;
  void setEnabled(bool on) override;
  int interval() const;  // ms; 0 stops the timer until set again
  void setInterval(int ms);
  // Runs onTimer once as soon as the events already queued are handled, without waiting for the
  // interval; setting the interval, or disabling the timer, before then cancels it.
  void fireSoon();
  std::function<void()> onTimer;
  bool hasToolTip() const override { return false; }

 private:
  void apply();
  QTimer* timer_;
  QTimer* soon_;
  bool enabled_ = true;
  int interval_ = 0;
};

class Line : public Control {
 public:
  Line(Form& form, const QString& name, int index);
  int x1() const { return x1_; }
  int y1() const { return y1_; }
  int x2() const { return x2_; }
  int y2() const { return y2_; }
  void setPoints(int x1, int y1, int x2, int y2);
  void setX1(int v) { setPoints(v, y1_, x2_, y2_); }
  void setY1(int v) { setPoints(x1_, v, x2_, y2_); }
  void setX2(int v) { setPoints(x1_, y1_, v, y2_); }
  void setY2(int v) { setPoints(x1_, y1_, x2_, v); }
  // A line has ends, not a box.
  std::optional<TwipsRect> geometry() const override { return std::nullopt; }
  bool setGeometry(const TwipsRect&) override { return false; }
  bool hasToolTip() const override { return false; }

 private:
  int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

class MenuItem : public Control {
 public:
  // parent nullptr: an entry of the form's menu bar.
  MenuItem(Form& form, const QString& name, int index, MenuItem* parent);
  ~MenuItem() override;
  bool hasCaption() const override { return true; }
  QString caption() const override;
  void setCaption(const QString& text) override;  // "-" makes a separator
  bool hasToolTip() const override { return false; }
  bool enabled() const override;
  void setEnabled(bool on) override;
  bool visible() const override;
  void setVisible(bool on) override;
  std::optional<TwipsRect> geometry() const override { return std::nullopt; }
  bool setGeometry(const TwipsRect&) override { return false; }
  QWidget* widget() const override { return nullptr; }

  bool checked() const;
  void setChecked(bool on);
  MenuItem* parentItem() const { return parent_; }
  QAction* action() const { return action_; }
  QMenu* submenu();  // made on first use; an item with a submenu opens it instead of Click
  void click();      // as the user's choice, when enabled
  std::function<void()> onClick;
  // Raised each time the submenu is about to open, so its items can be enabled to suit the moment.
  std::function<void()> onOpening;

 private:
  MenuItem* parent_;
  QAction* action_;
  QMenu* submenu_ = nullptr;
  QString caption_;
};

class UserControl : public Control {
 public:
  // The form takes the widget into its client area and owns it from then on.
  UserControl(Form& form, const QString& name, int index, QWidget* widget);
};

}  // namespace forms

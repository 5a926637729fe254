// A control of a form: one named entry of the form's catalogue.
//
//   Control       the common part: name, index in a control array (-1 outside one), kind, Tag,
//                 caption, tool tip, enabled and visible states, geometry in twips relative to its
//                 container, and key events. Every control is owned by its form.
//
// The concrete kinds (label, text box, button, menu item...) are in controls.h. A control
// without a caption, tool tip or place answers "" / false and ignores the setter, so code that
// walks all controls of a form (translation, layout) needs no case for each kind.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "forms/keys.h"

namespace forms {

class Form;

enum class ControlKind {
  TextBox,
  Label,
  Frame,
  CommandButton,
  ComboBox,
  CheckBox,
  MenuItem,
  OptionButton,
  ListBox,
  PictureBox,
  Timer,
  Slider,
  Line,
  UserControl,
};

struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TwipsRect&) const = default;
};

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Form& form() const { return form_; }
  const QString& name() const { return name_; }
  int index() const { return index_; }  // -1 outside a control array
  ControlKind kind() const { return kind_; }

  const QString& tag() const { return tag_; }
  void setTag(const QString& tag) { tag_ = tag; }

  virtual bool hasCaption() const { return false; }
  virtual QString caption() const { return {}; }
  virtual void setCaption(const QString&) {}
  // Shows the caption again as the form's access keys allow: where the menu bar uses the same
  // key, the menu bar keeps it and the control shows its caption without one.
  virtual void refreshCaption() {}

  virtual bool hasToolTip() const { return widget() != nullptr; }
  virtual QString toolTip() const;
  virtual void setToolTip(const QString& text);

  virtual bool enabled() const;
  virtual void setEnabled(bool on);
  virtual bool visible() const;  // the control's own setting, also while its form is hidden
  virtual void setVisible(bool on);

  // Left, Top, Width, Height in twips relative to the container; nullopt for a control that has
  // no place (menu items, timers).
  virtual std::optional<TwipsRect> geometry() const;
  virtual bool setGeometry(const TwipsRect& rect);
  // One measure at a time, as layout code sets them; false when the control has no place.
  bool setLeft(int twips);
  bool setTop(int twips);
  bool setWidth(int twips);
  bool setHeight(int twips);

  // The widget that shows the control; nullptr for menu items and timers.
  virtual QWidget* widget() const { return widget_.data(); }
  // Puts the control inside a frame or picture box (default: the form's client area).
  void setContainer(Control& container);

  void setFocus();
  KeyHandlers& keys();  // KeyDown / KeyPress / KeyUp of this control

 protected:
  Control(Form& form, const QString& name, int index, ControlKind kind, QWidget* widget);
  // The caption as the widget shows it (see refreshCaption).
  QString shownCaption(const QString& caption) const;

 private:
  Form& form_;
  QString name_;
  int index_;
  ControlKind kind_;
  QString tag_;
  QPointer<QWidget> widget_;
  bool visible_ = true;
  KeyRouter* keyRouter_ = nullptr;
};

}  // namespace forms

// Forms: the program's windows.
//
//   Form          a top-level window with a client area holding named controls. Its code derives
//                 from Form and overrides the Form_* handlers. Geometry is in twips: Left, Top,
//                 Width, Height of the outer window, ScaleWidth and ScaleHeight of the client area
//                 (below the menu bar). With key preview on, the form's key handlers see a key
//                 before the control that has the focus.
//   FormSlot<T>   the one instance of a form class, made and loaded on first use and deleted when
//                 it is unloaded; using it again loads a fresh instance (whose Load runs again).
//
// Lifecycle: FormSlot makes the form, whose constructor builds its controls, then calls load(),
// which runs Form_Load once. unload() (or the window's close button) runs Form_QueryUnload and
// Form_Unload; either may cancel. Form_Resize runs after every change of the client size.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "forms/controls.h"

namespace forms {

// Why a form is being unloaded, as Form_QueryUnload is told.
inline constexpr int kFormControlMenu = 0;  // the window's close button
inline constexpr int kFormCode = 1;         // unload() from code

enum class WindowState { Normal, Minimized, Maximized };
enum class BorderStyle { Sizable, FixedSingle, FixedDialog };

class Form : public QMainWindow {
 public:
  explicit Form(const QString& name);
  ~Form() override;

  const QString& name() const { return name_; }
  QString caption() const { return windowTitle(); }
  void setCaption(const QString& text) { setWindowTitle(text); }

  // Lifecycle.
  void load();  // runs Form_Load the first time only
  bool isLoaded() const { return loaded_; }
  bool unload(int mode = kFormCode);  // false when a handler cancelled
  bool isUnloaded() const { return unloaded_; }
  std::function<void(Form&)> onUnloaded;  // FormSlot's hook: the form may be deleted later

  // Shows the form, owned by `owner` (it stays above its owner) when given. Loads it first.
  void showForm(Form* owner = nullptr);
  // Shows it modally and returns when it is hidden or unloaded.
  void showModal(Form* owner = nullptr);

  // Window look.
  void setBorderStyle(BorderStyle style);
  void setShowInTaskbar(bool on);
  void setKeyPreview(bool on);
  bool keyPreview() const { return keyPreview_; }

  // Geometry in twips.
  int left() const;
  int top() const;
  int width() const;
  int height() const;
  void setLeft(double twips);
  void setTop(double twips);
  void setWidth(double twips);
  void setHeight(double twips);
  int scaleWidth() const;
  int scaleHeight() const;
  WindowState windowState() const;
  void setWindowState(WindowState state);
  bool isMdiParent() const { return false; }

  // The control catalogue, in the order the controls were added.
  template <class T, class... Args>
  T& add(const QString& name, int index = -1, Args&&... args) {
    static_assert(std::is_base_of_v<Control, T>);
    auto control = std::make_unique<T>(*this, name, index, std::forward<Args>(args)...);
    T& ref = *control;
    controls_.push_back(std::move(control));
    return ref;
  }
  void remove(Control& control);  // unloads one member of a control array
  int controlCount() const { return static_cast<int>(controls_.size()); }
  Control& control(int i) const { return *controls_[static_cast<size_t>(i)]; }
  Control* find(const QString& name, int index = -1) const;  // names compare without regard to case
  template <class T>
  T* find(const QString& name, int index = -1) const {
    return dynamic_cast<T*>(find(name, index));
  }
  std::vector<Control*> controlArray(const QString& name) const;  // by index, ascending

  // The client area (parent of controls) and the bar that holds top-level menu items.
  QWidget* clientArea() const { return client_; }

  // Access keys of the menu bar's visible entries, in lower case. A control whose caption has one
  // of them shows its caption without it, so that Alt and the letter always open the menu.
  const QString& menuBarAccessKeys() const { return menuBarKeys_; }
  // Told by a menu bar entry whose caption or visibility changed.
  void menuBarChanged();
  // The first control after `control` in the tab order (the order the controls were added in)
  // that can take the focus from the keyboard; nullptr when there is none.
  Control* nextInTabOrder(const Control& control) const;

  // Shows a menu item's submenu at the pointer (or at `globalPoint`) without waiting for a choice.
  void popupMenu(MenuItem& item);
  void popupMenu(MenuItem& item, QPoint globalPoint);

  // Handlers for the form's code.
  virtual void Form_Load() {}
  virtual void Form_QueryUnload(int& /*cancel*/, int /*unloadMode*/) {}
  virtual void Form_Unload(int& /*cancel*/) {}
  virtual void Form_Resize() {}
  virtual void Form_KeyDown(int& /*keyCode*/, int& /*shift*/) {}
  virtual void Form_KeyPress(int& /*keyAscii*/) {}
  virtual void Form_KeyUp(int& /*keyCode*/, int& /*shift*/) {}

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refreshCaptions();
  int frameExtraWidth() const;
  int frameExtraHeight() const;

  QString name_;
  QWidget* client_;
  std::vector<std::unique_ptr<Control>> controls_;
  bool loaded_ = false;
  bool unloaded_ = false;
  bool keyPreview_ = false;
  KeyRouter* preview_ = nullptr;
  QString menuBarKeys_;
};

template <class T>
class FormSlot {
 public:
  FormSlot() = default;
  FormSlot(const FormSlot&) = delete;
  FormSlot& operator=(const FormSlot&) = delete;
  ~FormSlot() { delete form_; }

  // The loaded instance, made and loaded now when there is none.
  T& get() {
    if (!form_) {
      form_ = new T();
      form_->onUnloaded = [this](Form& f) {
        if (form_ == &f) form_ = nullptr;
        f.deleteLater();  // the unload may come from inside one of the form's own handlers
      };
      form_->load();
    }
    return *form_;
  }
  T* operator->() { return &get(); }
  T& operator*() { return get(); }
  bool isLoaded() const { return form_ != nullptr; }
  T* peek() const { return form_; }
  bool unload() { return !form_ || form_->unload(); }

 private:
  QPointer<T> form_;  // an owner window may delete it first
};

}  // namespace forms

// The editor control `Text`: the document of the main window.
//
// Two edit boxes, one without and one with word wrap; one is shown at a time and holds the
// document, so switching wrap keeps text and caret. Offsets are zero-based and count a line break
// (CR LF) as two characters; a lone CR or LF is an ordinary character. Line members answer in
// logical lines whatever the wrap.
//
// Events are callbacks whose arguments the host may change: a ContextMenu handler that sets
// Cancel suppresses the box's own menu; key handlers swallow a key by setting it to 0.
// DraggedFile gets the full path of the first file dropped on the box.
#pragma once

#include <msgwin/msgwin.h>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "editor/super_class.h"

class EditBox;

class Text : public QWidget, private SuperClassI {
 public:
  explicit Text(QWidget* parent = nullptr);
  ~Text() override;

  // Geometry in twips relative to the parent.
  int Top() const;
  int Left() const;
  int Height() const;
  int Width() const;

  int SelStart() const;
  void setSelStart(int Start);
  int SelLength() const;
  void setSelLength(int length);
  void GetSizeInPixel(int& Out_Height, int& Out_Width) const;
  bool Locked() const { return locked_; }
  void setLocked(bool Flag);
  QString text() const;  // the control's Text property
  void setText(const QString& In_Text);
  int Length() const;
  int BufferSize() const;
  void setBufferSize(int In_MaxBytes);
  bool Enabled() const { return !disabled_; }
  void setEnabled(bool In_Status);
  int TabIndex() const { return tabIndex_; }
  void setTabIndex(int In_Index) { tabIndex_ = In_Index; }
  QString ToolTipText() const;
  void setToolTipText(const QString& text);
  void SetFocus();
  void Insert(const QString& In_InsString);
  int LineCount();
  int GetLineIndexFromPos(int In_PosCharacter);
  int GetLineLength(int In_LineIndex);
  QString GetLine(int In_LineIndex);
  int GetPosStartFromLineIndex(int In_LineIndex);
  int GetCurrentLineIndex();
  void ScrollToActualPos();
  int GetTopLineIndex() const;
  bool WordWrap() const { return wordWrap_; }
  void setWordWrap(bool Value);
  QString FontName() const;
  void setFontName(const QString& Value);
  int FontSize() const;
  void setFontSize(double Value);

  // Where the context menu being asked for belongs, in global coordinates: under the caret when
  // the keyboard asked (the Menu key, Shift+F10), at the pointer when the mouse did.
  QPoint ContextMenuPoint() const;

  // Events.
  std::function<void(bool& Cancel)> ContextMenu;
  std::function<void()> Change;
  std::function<void(int& KeyAscii)> KeyPress;
  std::function<void(int& KeyCode, int& Shift)> KeyDown;
  std::function<void(int& KeyCode, int& Shift)> KeyUp;
  std::function<void(QString& FileName)> DraggedFile;

  // The boxes, for tests and screenshots: 0 without wrap, 1 with wrap.
  EditBox& box(int index) const { return *boxes_[index]; }
  int currentIndex() const { return currentIndex_; }
  msgwin::Hwnd currentHandle() const { return currentHandle_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SelectTextBox(int index);
  void SyncLineBox();
  static void CopyBoxText(EditBox& source, EditBox& target);
  static QString GetDroppedFileName(msgwin::Hdrop drop);
  void AddWindowExStyle(uint32_t style);
  void boxChanged(int index);

  void Before(msgwin::Lresult& lHandled, msgwin::Lresult& lReturn, msgwin::Hwnd hWnd, uint32_t uMsg,
              msgwin::Wparam wParam, msgwin::Lparam lParam) override;
  void After(msgwin::Lresult& lReturn, msgwin::Hwnd hWnd, uint32_t uMsg, msgwin::Wparam wParam,
             msgwin::Lparam lParam) override;

  EditBox* boxes_[2];
  int currentIndex_ = -1;
  EditBox* current_ = nullptr;
  msgwin::Hwnd currentHandle_ = 0;
  bool wordWrap_ = false;
  bool locked_ = false;
  bool disabled_ = false;
  bool menuFromKeyboard_ = false;
  int tabIndex_ = 0;
  std::unique_ptr<SuperClassC> subclasser_;
};

/*
 * Presents one editor document through two edit boxes: index 0 without wrap and index 1 with wrap.
 * Only current_ is shown and holds the text. SelectTextBox moves the text and caret into the other
 * box and re-attaches the native message hooks to it. boxChanged passes only the shown box's edits
 * on to Change. While wrap is on, line queries run on box 0, which SyncLineBox refills from box 1
 * after boxChanged has emptied it, so the answers stay in logical lines. Context-menu and
 * file-drop messages of the shown box reach the host through Before and After.
 */
#include "editor/text_control.h"

#include <forms/keys.h>
#include <forms/units.h>
#include <QCursor>
#include <QResizeEvent>
#include <cmath>

#include "editor/edit_box.h"

namespace {
// The point of a context-menu message asked for from the keyboard: there is no pointer position.
constexpr msgwin::Lparam kMenuFromKeyboard = -1;
}  // namespace

Text::Text(QWidget* parent) : QWidget(parent) {
  for (int i = 0; i < 2; ++i) {
    auto* box = new EditBox(i == 1, this);
    boxes_[i] = box;
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    box->setFont(font);
    box->hide();
    box->move(0, 0);
    // Both boxes are connected; boxChanged drops the hidden box's signals, which fire during the
    // copies made by SelectTextBox and SyncLineBox.
    QObject::connect(box, &QPlainTextEdit::textChanged, this, [this, i] { boxChanged(i); });
    // The box acts on the key values the host's handlers leave.
    auto* keys = new forms::KeyRouter({[this](int& k, int& s) {
                                         if (KeyDown) KeyDown(k, s);
                                       },
                                       [this](int& a) {
                                         if (KeyPress) KeyPress(a);
                                       },
                                       [this](int& k, int& s) {
                                         if (KeyUp) KeyUp(k, s);
                                       }},
                                      box);
    box->installEventFilter(keys);
  }
  // currentIndex_ starts at -1, so this first call goes through, and current_ is still null, so
  // there is no text to copy.
  SelectTextBox(0);
  // resizeEvent resizes only the shown box, so the hidden wrapped box is given the control's size
  // here.
  boxes_[1]->resize(size());
}

Text::~Text() {
  // Puts the box's procedure back before the boxes go.
  subclasser_.reset();
}

int Text::Top() const {
  // geometry() is in pixels relative to the parent; these four getters convert it to twips.
  return forms::pixelsToTwips(geometry().y());
}
int Text::Left() const {
  return forms::pixelsToTwips(geometry().x());
}
int Text::Height() const {
  return forms::pixelsToTwips(geometry().height());
}
int Text::Width() const {
  return forms::pixelsToTwips(geometry().width());
}

int Text::SelStart() const {
  int start, end;
  current_->getSel(start, end);
  return start;
}

void Text::setSelStart(int Start) {
  // Collapses the selection to a caret at Start; a following setSelLength extends it from there.
  current_->setSel(Start, Start);
}

int Text::SelLength() const {
  int start, end;
  current_->getSel(start, end);
  return end - start;
}

void Text::setSelLength(int length) {
  // Keeps the start and moves the end: a start of 5 and a length of 3 select offsets 5 to 8.
  int start = SelStart();
  current_->setSel(start, start + length);
}

void Text::GetSizeInPixel(int& Out_Height, int& Out_Width) const {
  Out_Height = current_->viewport()->height();
  Out_Width = current_->viewport()->width();
}

void Text::setLocked(bool Flag) {
  // Applied to both boxes, so the lock survives a switch of wrap.
  for (EditBox* box : boxes_) box->setReadOnly(Flag);
  locked_ = Flag;
}

QString Text::text() const {
  return current_->text();
}
void Text::setText(const QString& In_Text) {
  current_->setText(In_Text);
}
int Text::Length() const {
  return current_->length();
}
int Text::BufferSize() const {
  return current_->limitText();
}
void Text::setBufferSize(int In_MaxBytes) {
  current_->setLimitText(In_MaxBytes);
}

void Text::setEnabled(bool In_Status) {
  for (EditBox* box : boxes_) box->setEnabled(In_Status);
  disabled_ = !In_Status;
}

QString Text::ToolTipText() const {
  return current_->toolTip();
}
void Text::setToolTipText(const QString& text) {
  current_->setToolTip(text);
}
void Text::SetFocus() {
  current_->setFocus(Qt::OtherFocusReason);
}
void Text::Insert(const QString& In_InsString) {
  current_->replaceSel(In_InsString);
}

int Text::LineCount() {
  // Line queries read box 0, so wrapped lines are not counted; SyncLineBox first brings its text
  // and caret in line with the shown box.
  SyncLineBox();
  return boxes_[0]->lineCount();
}

int Text::GetLineIndexFromPos(int In_PosCharacter) {
  SyncLineBox();
  return boxes_[0]->lineFromChar(In_PosCharacter);
}

int Text::GetLineLength(int In_LineIndex) {
  SyncLineBox();
  // lineLength is passed the line's first character offset, as lineIndex gives it, rather than the
  // line number.
  return boxes_[0]->lineLength(boxes_[0]->lineIndex(In_LineIndex));
}

QString Text::GetLine(int In_LineIndex) {
  SyncLineBox();
  return boxes_[0]->line(In_LineIndex);
}

int Text::GetPosStartFromLineIndex(int In_LineIndex) {
  SyncLineBox();
  return boxes_[0]->lineIndex(In_LineIndex);
}

int Text::GetCurrentLineIndex() {
  SyncLineBox();
  // The -1 relies on box 0's caret, which SyncLineBox has just placed at the shown box's selection
  // start.
  return boxes_[0]->lineFromChar(-1);
}

void Text::ScrollToActualPos() {
  current_->scrollCaret();
}
int Text::GetTopLineIndex() const {
  return current_->firstVisibleLine();
}

void Text::setWordWrap(bool Value) {
  wordWrap_ = Value;
  SelectTextBox(Value ? 1 : 0);
}

QString Text::FontName() const {
  return boxes_[0]->font().family();
}

void Text::setFontName(const QString& Value) {
  for (EditBox* box : boxes_) {
    QFont f = box->font();
    f.setFamily(Value);
    box->setFont(f);
  }
}

int Text::FontSize() const {
  // Rounded to whole points: the 9.75 set in the constructor reads as 10.
  return static_cast<int>(std::nearbyint(boxes_[0]->font().pointSizeF()));
}

void Text::setFontSize(double Value) {
  for (EditBox* box : boxes_) {
    QFont f = box->font();
    f.setPointSizeF(Value);
    box->setFont(f);
  }
}

void Text::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the shown box follows the resize; a box that becomes shown gets its size in
  // SelectTextBox.
  current_->resize(event->size());
}

void Text::SelectTextBox(int index) {
  // Same box: there is nothing to move, and the hooks stay attached.
  if (index == currentIndex_) return;
  // Set before the copy, so boxChanged treats the copy's textChanged as a change of the shown box;
  // with wrap on, that also empties box 0 when box 0 is the old box.
  currentIndex_ = index;
  EditBox* next = boxes_[index];
  int start = 0;
  if (current_) {
    // The old box's caret is read first: the copy's change handling may empty the old box.
    int end;
    current_->getSel(start, end);
    CopyBoxText(*current_, *next);
    // Its textChanged is ignored, because its index is no longer current.
    current_->setText(QString());
    current_->hide();
  }
  current_ = next;
  // The caret lands at the old selection start; any selection length is dropped.
  current_->setSel(start, start);
  current_->setGeometry(0, 0, width(), height());
  current_->show();
  // Focus given to the control passes on to the shown box.
  setFocusProxy(current_);

  currentHandle_ = msgwin::attachWidget(current_);
  AddWindowExStyle(msgwin::kWsExAcceptFiles);

  // A fresh subclasser for the new box's handle; assigning it destroys the one hooked to the old
  // box. Before handles the context-menu message and After handles the file drop.
  subclasser_ = std::make_unique<SuperClassC>();
  subclasser_->AddMsg(msgwin::kWmContextMenu, true);
  subclasser_->AddMsg(msgwin::kWmDropFiles, false);
  subclasser_->Subclass(currentHandle_, this, false);
}

void Text::SyncLineBox() {
  // Without wrap, box 0 is the shown box and is already up to date.
  if (!wordWrap_) return;
  // boxChanged empties box 0 on each edit of box 1, so an empty box 0 means its copy is out of
  // date. An empty document is copied again on every query, which changes nothing.
  if (boxes_[0]->length() == 0) CopyBoxText(*boxes_[1], *boxes_[0]);
  int start, end;
  boxes_[1]->getSel(start, end);
  // Only the start is copied: box 0's caret stands where box 1's selection begins.
  boxes_[0]->setSel(start, start);
}

void Text::CopyBoxText(EditBox& source, EditBox& target) {
  target.setText(source.text());
}

QString Text::GetDroppedFileName(msgwin::Hdrop drop) {
  // The whole path: paths here may be longer than the 259 characters of the platform's buffer.
  if (msgwin::dragQueryFileCount(drop) == 0) return {};
  // Only the first dropped file is taken; a drop with none gives an empty name.
  return msgwin::dragQueryFile(drop, 0);
}

void Text::AddWindowExStyle(uint32_t style) {
  uint32_t current = msgwin::windowExStyle(currentHandle_);
  // Nothing is written when the style read is 0 or already holds any bit of style.
  if (current == 0 || (current & style)) return;
  msgwin::setWindowExStyle(currentHandle_, current | style);
}

void Text::boxChanged(int index) {
  // Changes of the hidden box come from copies, not from the user.
  if (index != currentIndex_) return;
  // An edit of the wrapped box makes box 0's copy stale; SyncLineBox rebuilds it at the next line
  // query.
  if (wordWrap_ && boxes_[0]->length() > 0) boxes_[0]->setText(QString());
  if (Change) Change();
}

void Text::Before(msgwin::Lresult& lHandled, msgwin::Lresult& lReturn, msgwin::Hwnd hWnd, uint32_t uMsg,
                  msgwin::Wparam, msgwin::Lparam lParam) {
  lReturn = 0;
  // Other messages leave lHandled as the caller gave it.
  if (hWnd != currentHandle_ || uMsg != msgwin::kWmContextMenu) return;
  bool cancel = false;
  // Recorded before the handler runs, so that ContextMenuPoint called from inside the handler
  // knows where the menu belongs.
  menuFromKeyboard_ = lParam == kMenuFromKeyboard;
  if (ContextMenu) ContextMenu(cancel);
  // A handler that sets Cancel marks the message as handled.
  lHandled = cancel ? 1 : 0;
}

QPoint Text::ContextMenuPoint() const {
  if (!menuFromKeyboard_ || !current_) return QCursor::pos();
  // The bottom-left of the caret rectangle, mapped from viewport to screen coordinates, puts the
  // menu just under the caret.
  return current_->viewport()->mapToGlobal(current_->cursorRect().bottomLeft());
}

void Text::After(msgwin::Lresult& lReturn, msgwin::Hwnd hWnd, uint32_t uMsg, msgwin::Wparam wParam,
                 msgwin::Lparam) {
  lReturn = 0;
  // wParam of a file drop carries the drop handle.
  if (hWnd != currentHandle_ || uMsg != msgwin::kWmDropFiles) return;
  QString fileName = GetDroppedFileName(wParam);
  if (DraggedFile) DraggedFile(fileName);
}

// Keys typed into the shown main window reach the right commands: the window's keys (seen before
// the focused control) and the editor's, the Escape rule, and the TAB rule with the tab order.
#include <forms/dialogs.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <window_screenshot.h>

#include "dialogs/form_find.h"
#include "editor/edit_box.h"
#include "shell/tests/speech_controller_test_access.h"
#include "shell_fixture.h"

namespace {

// A start or stop line no command asks for: the request's lines before a key is pressed.
constexpr int32_t kUntouched = 99;
// The stop line a command gives when it speaks to the end of the text; rows below compare against
// it, not against a number.
constexpr int32_t kToTheEnd = SpeechController::kToTheEnd;
// Short names so each row of the tables below fits on one line.
constexpr Request kSpeak = Request::Speak, kNone = Request::None;

// The window is shown and made active before every test because QTest::keyClick delivers keys to
// real widgets, and window shortcuts only fire in the active window.
class KeyboardShortcutsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 60000));
    edit("line zero\r\nline one\r\nline two", 13);  // caret in line 1
    form->controls().Text1->SetFocus();
  }

  // Sends the key to the focused widget, or to the window when nothing holds the focus, so it
  // takes the same route a typed key takes.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : form.get(), key, modifiers);
  }

  // Forgets the request of the last command, so the next one starts idle.
  void resetRequest() {
    controllerVars(*form->Speech).SpeechRequest = Request::None;
    controllerVars(*form->Speech).StartLine = kUntouched;
    controllerVars(*form->Speech).StopLine = kUntouched;
    form->controls().Text1->setSelStart(13);
  }

  // The innermost control that holds the focus (a frame holds the controls inside it).
  QString focusedName() const {
    // Walks every control and keeps the one that is the focus widget or contains it. A later match
    // replaces the kept one only when it lies inside it, so the deepest one wins. Returns "?" when
    // no control holds the focus.
    QWidget* focus = QApplication::focusWidget();
    QWidget* innermost = nullptr;
    QString name = "?";
    for (int i = 0; i < form->controlCount(); ++i) {
      QWidget* widget = form->control(i).widget();
      if (!widget || !(widget == focus || widget->isAncestorOf(focus))) continue;
      if (innermost && !innermost->isAncestorOf(widget)) continue;
      innermost = widget;
      name = form->control(i).name();
    }
    return name;
  }
};

TEST_F(KeyboardShortcutsTest, SpeechKeysReachTheirCommands) {
  // clang-format off
  struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Request request;
    int32_t startLine, stopLine;
  } const cases[] = {
      {"F5 speaks all",             Qt::Key_F5,    Qt::NoModifier,      kSpeak, 0,          kToTheEnd},
      {"Shift+F5 too",              Qt::Key_F5,    Qt::ShiftModifier,   kSpeak, 0,          kToTheEnd},
      {"Ctrl+F5 too",               Qt::Key_F5,    Qt::ControlModifier, kSpeak, 0,          kToTheEnd},
      {"F6 previous line",          Qt::Key_F6,    Qt::NoModifier,      kSpeak, 0,          1},
      {"F7 current line",           Qt::Key_F7,    Qt::NoModifier,      kSpeak, 1,          2},
      {"F8 next line",              Qt::Key_F8,    Qt::NoModifier,      kSpeak, 2,          3},
      {"F9 from the cursor",        Qt::Key_F9,    Qt::NoModifier,      kSpeak, 1,          kToTheEnd},
      {"Alt+Up previous line",      Qt::Key_Up,    Qt::AltModifier,     kSpeak, 0,          1},
      {"Alt+Left current line",     Qt::Key_Left,  Qt::AltModifier,     kSpeak, 1,          2},
      {"Alt+Down next line",        Qt::Key_Down,  Qt::AltModifier,     kSpeak, 2,          3},
      {"Alt+Right from the cursor", Qt::Key_Right, Qt::AltModifier,     kSpeak, 1,          kToTheEnd},
      {"Shift+F1 is no command",    Qt::Key_F1,    Qt::ShiftModifier,   kNone,  kUntouched, kUntouched},
      {"Shift+F4 is no command",    Qt::Key_F4,    Qt::ShiftModifier,   kNone,  kUntouched, kUntouched},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Each case starts from an untouched request and the editor focused, so one key's result
    // cannot carry into the next row.
    resetRequest();
    form->controls().Text1->SetFocus();
    press(c.key, c.modifiers);
    EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, c.request) << c.name;
    EXPECT_EQ(controllerVars(*form->Speech).StartLine, c.startLine) << c.name;
    EXPECT_EQ(controllerVars(*form->Speech).StopLine, c.stopLine) << c.name;
  }
}

TEST_F(KeyboardShortcutsTest, F4PausesAndEscapeStopsOnlyWhileSpeaking) {
  // F4 is checked while speaking: the window turns it into a pause request.
  setSpeechState(*form, State::Speaking);
  press(Qt::Key_F4);
  EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::Pause);

  // clang-format off
  struct {
    State state;
    bool stops;
  } const cases[] = {
      {State::Idle,            false},
      {State::Speaking,        true},
      {State::Paused,          true},
      {State::PausedListening, true},
      {State::Rendering,       false},
      {State::Listening,       true},
  };
  // clang-format on
  for (const auto& c : cases) {
    setSpeechState(*form, c.state);
    controllerVars(*form->Speech).SpeechRequest = Request::None;
    // Escape, when it stops, puts the caret at the start of the line being spoken, offset 21. The
    // caret is first set to 1 so a moved caret shows.
    controllerVars(*form->Speech).CurrentLine = 3;  // line 2 is being spoken
    form->controls().Text1->setSelStart(1);
    // Setting the flag first means the check below passes only if Escape leaves it as it was.
    form->KeyHandled = true;
    press(Qt::Key_Escape);
    EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, c.stops ? Request::Stop : Request::None)
        << static_cast<int>(c.state);
    EXPECT_EQ(form->controls().Text1->SelStart(), c.stops ? 21 : 1) << static_cast<int>(c.state);
    // Not handled in the other states: the earlier mark stays.
    if (!c.stops) {
      EXPECT_TRUE(form->KeyHandled) << static_cast<int>(c.state);
    }
  }
  setSpeechState(*form, State::Idle);
}

TEST_F(KeyboardShortcutsTest, F4KeepsTheSpokenWordHighlightedWhileTracking) {
  // clang-format off
  struct {
    const char* name;
    int tracking;
    bool highlighting;
    int32_t selStart, selLength;
    int32_t selStartAfterTicks;  // the tick puts the caret at the start of the next line
  } const cases[] = {
      {"tracking: the word stays marked",       1, true,  16, 3, 16},
      {"no tracking: the caret goes to line 1", 0, true,  11, 0, 21},
      {"no word events: the caret goes too",    1, false, 11, 0, 21},
  };
  // clang-format on
  for (const auto& c : cases) {
    setSpeechState(*form, State::Speaking);
    controllerVars(*form->Speech).SpeechRequest = Request::None;
    controllerVars(*form->Speech).CurrentLine = 2;  // line 1 is being spoken
    controllerVars(*form->Speech).HighlightWords = c.highlighting;
    form->controls().CheckTracking->setValue(c.tracking);
    form->controls().Text1->SetFocus();
    form->controls().Text1->setSelStart(16);  // "one" of "line one"
    form->controls().Text1->setSelLength(3);
    // The request is checked before any tick so the selection seen is the one F4 itself left.
    press(Qt::Key_F4);
    EXPECT_EQ(controllerVars(*form->Speech).SpeechRequest, Request::Pause) << c.name;
    EXPECT_EQ(form->controls().Text1->SelStart(), c.selStart) << c.name;
    EXPECT_EQ(form->controls().Text1->SelLength(), c.selLength) << c.name;
    // The tick takes the pause, the next finds nothing to do: a marked word is still marked.
    for (int tick = 0; tick < 2; ++tick) form->TimerSpeech_Timer();
    EXPECT_EQ(form->Speech->state(), State::Paused) << c.name;
    EXPECT_EQ(form->controls().Text1->SelStart(), c.selStartAfterTicks) << c.name;
    EXPECT_EQ(form->controls().Text1->SelLength(), c.selLength) << c.name;
  }
  setSpeechState(*form, State::Idle);
}

// Alt+K flips the tracking box. The wait covers the flip being applied later, then the focus must
// be back in the editor.
TEST_F(KeyboardShortcutsTest, AltKTurnsTrackingAndLeavesTheArrowsToTheEditor) {
  const int tracking = form->controls().CheckTracking->value();
  const QString font = form->controls().ComboFonts->text();
  press(Qt::Key_K, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->controls().CheckTracking->value() != tracking; }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return focusedName() == "Text1"; }, 30000))
      << focusedName().toStdString();
  form->controls().Text1->setSelStart(0);
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  EXPECT_EQ(form->controls().ComboFonts->text(), font);
  EXPECT_EQ(form->controls().Text1->GetCurrentLineIndex(), 2);
}

// A combo box with the voice box's font and the longest name gives the width needed to show that
// name whole.
TEST_F(KeyboardShortcutsTest, TheVoiceBoxShowsTheLongestVoiceNameWhole) {
  // The longest name the installed engine's voices have in the box.
  QComboBox longest;
  longest.setFont(form->controls().ComboVoci->widget()->font());
  longest.addItem("eSpeak NG Portuguese Brazil Male");
  EXPECT_GE(form->controls().ComboVoci->widget()->width(), longest.sizeHint().width());
}

TEST_F(KeyboardShortcutsTest, EditorKeysFindReplaceAndSelectAll) {
  // Ctrl+A selects from offset 0 through the whole length.
  press(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(form->controls().Text1->SelStart(), 0);
  EXPECT_EQ(form->controls().Text1->SelLength(), form->controls().Text1->Length());

  form->controls().Text1->SetFocus();
  press(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(form->FindWindow.isLoaded());
  EXPECT_TRUE(form->FindWindow->isVisible());
  form->FindWindow->TextFind.setText("line");
  form->controls().Text1->SetFocus();
  form->controls().Text1->setSelStart(2);
  press(Qt::Key_F3);
  EXPECT_EQ(form->controls().Text1->SelStart(), 11);
  EXPECT_EQ(form->controls().Text1->SelLength(), 4);

  form->controls().Text1->SetFocus();
  press(Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(form->ReplaceWindow.isLoaded());
  EXPECT_TRUE(form->ReplaceWindow->isVisible());
}

// The check box caption "S&how Character" also claims Alt+H. Three presses show Alt+H always opens
// the Help menu: the box never takes the focus and its value never changes.
TEST_F(KeyboardShortcutsTest, AltHOpensTheHelpMenuOnEveryPressThoughACheckBoxSharesTheKey) {
  ASSERT_EQ(form->companions().character().CheckShowCharacter->caption(), "S&how Character");
  const int shown = form->companions().character().CheckShowCharacter->value();
  QMenu* help = form->controls().menuAbout->submenu();
  for (int i = 0; i < 3; ++i) {
    form->controls().Text1->SetFocus();
    press(Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return help->isVisible(); }, 30000)) << "press " << i;
    QTest::keyClick(help, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !help->isVisible(); }, 30000));
    EXPECT_NE(focusedName(), "CheckShowCharacter");
  }
  EXPECT_EQ(form->companions().character().CheckShowCharacter->value(), shown);
}

TEST_F(KeyboardShortcutsTest, ConsumedKeysTypeNothingAndOtherKeysStillType) {
  edit("", 0);
  // In the rendering state F5 has no effect on the request, yet the window still marks it handled
  // so it types nothing.
  setSpeechState(*form, State::Rendering);  // F5 then changes nothing but is still consumed
  press(Qt::Key_F5);
  EXPECT_TRUE(form->KeyHandled);
  // An ordinary letter is not handled by the window and reaches the editor, which held empty text.
  press(Qt::Key_X);
  EXPECT_FALSE(form->KeyHandled);
  EXPECT_EQ(text(), "x");
  setSpeechState(*form, State::Idle);
}

// Each item's click handler is replaced by one that records its name, and all four items are
// disabled. The keys must still run them in this order: Ctrl+S, Ctrl+Shift+S, Ctrl+W, Ctrl+O.
// Ctrl+Alt+O must add nothing.
TEST_F(KeyboardShortcutsTest, FileKeysRunTheirCommandsAlsoWhileTheMenuIsDisabled) {
  std::vector<QString> ran;
  for (forms::MenuItem* item : {form->controls().menuSaveTextFileAs, form->controls().menuSaveAudioFileAs,
                                form->controls().menuNew, form->controls().menuOpen}) {
    item->onClick = [&ran, item] { ran.push_back(item->name()); };
    item->setEnabled(false);
  }
  press(Qt::Key_S, Qt::ControlModifier);
  press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  press(Qt::Key_W, Qt::ControlModifier);
  press(Qt::Key_O, Qt::ControlModifier);
  press(Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);  // not a shortcut
  EXPECT_EQ(ran, (std::vector<QString>{"menuSaveTextFileAs", "menuSaveAudioFileAs", "menuNew", "menuOpen"}));
}

// Outside keyboard edit mode Tab leaves the text as it was and moves the focus along the tab
// order.
TEST_F(KeyboardShortcutsTest, TabMovesAlongTheTabOrderOrIndentsTheEditor) {
  press(Qt::Key_Tab);
  EXPECT_EQ(text(), "line zero\r\nline one\r\nline two");
  const QString second = focusedName();
  EXPECT_NE(second, "Text1");

  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focusedName(), "Text1");
  // From the first control backwards wraps to the last.
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  const QString last = focusedName();
  EXPECT_NE(last, "Text1");
  press(Qt::Key_Tab);
  EXPECT_EQ(focusedName(), "Text1");

  // In keyboard edit mode Tab stays in the editor and inserts four spaces at the caret: 13 plus 4
  // leaves the caret at 17.
  form->controls().menuKeyboardEditMode->click();
  form->controls().Text1->setSelStart(13);
  press(Qt::Key_Tab);
  EXPECT_EQ(text(), "line zero\r\nli    ne one\r\nline two");
  EXPECT_EQ(caret(), 17);
  EXPECT_EQ(focusedName(), "Text1");
}

// The band just outside the widget, as the window shows it: where the focus frame goes, and where
// neither the caret nor a control's own look can stand in for one.
QImage bandAround(QWidget& window, const QWidget& widget) {
  // Grabs the widget's rectangle grown by 3 pixels on each side. It then paints the widget's own
  // area black, scaled by the device pixel ratio because the grab holds physical pixels. Only the
  // 3-pixel band is left to differ.
  const QRect inside(widget.mapTo(&window, QPoint(0, 0)), widget.size());
  QImage band = window.grab(inside.adjusted(-3, -3, 3, 3)).toImage().convertToFormat(QImage::Format_RGB32);
  QPainter blank(&band);
  blank.fillRect(QRect(QPoint(3, 3) * band.devicePixelRatio(), widget.size() * band.devicePixelRatio()),
                 Qt::black);
  return band;
}

// Follows the Tab order from the editor until a control comes round a second time, with 100 steps
// at most. Each control's band while focused must differ from its band after Tab leaves it. Three
// controls also keep a screenshot.
TEST_F(KeyboardShortcutsTest, EveryControlTabReachesShowsAFocusFrame) {
  QStringList reached;
  for (int step = 0; step < 100; ++step) {
    const QString name = focusedName();
    if (reached.contains(name)) break;
    reached << name;
    QWidget& widget = *form->find(name)->widget();
    // Lets the focus change repaint before the band is grabbed.
    QApplication::processEvents();
    const QImage focused = bandAround(*form, widget);
    if (name == "Text1" || name == "PictureVolumeButton" || name == "CommandPauseResume") {
      EXPECT_FALSE(testmain::keepScreenshot(*form, "main_window_focus_" + name).isEmpty());
    }
    press(Qt::Key_Tab);
    ASSERT_NE(focusedName(), name) << "Tab stays on " << name.toStdString();
    QApplication::processEvents();
    EXPECT_NE(bandAround(*form, widget), focused) << name.toStdString() << " shows no focus frame";
  }
  // The walk starts in the editor, and these four controls must be among those Tab reaches.
  EXPECT_EQ(reached.first(), "Text1");
  for (const char* name : {"SpeakButton", "CheckTracking", "ComboFonts", "PictureVolumeButton"})
    EXPECT_TRUE(reached.contains(name)) << reached.join(" ").toStdString();
}

// The pointer is put near the window's bottom-right corner, so a menu opened at the pointer would
// sit elsewhere than one opened at the caret.
TEST_F(KeyboardShortcutsTest, ShiftF10AndTheMenuKeyOpenTheEditorsMenuAtTheCaret) {
  QMenu& menu = *form->controls().MenuQuickVoiceSelect->submenu();
  // The X server's platform turns the Menu key into a context-menu event from the keyboard at the
  // pointer; Shift+F10 is a key like any other there.
  const QPoint pointer = form->mapToGlobal(QPoint(form->width() - 4, form->height() - 4));
  const std::function<void()> keys[] = {
      [&] { QTest::keyClick(form->windowHandle(), Qt::Key_F10, Qt::ShiftModifier); },
      [&] {
        QWidget* focus = QApplication::focusWidget();
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, focus->mapFromGlobal(pointer), pointer);
        QApplication::sendEvent(focus, &menuKey);
      },
  };
  for (const auto& key : keys) {
    // The label is picked by comparing the loop variable's address with the first entry.
    SCOPED_TRACE(&key == &keys[0] ? "Shift+F10" : "Menu");
    QCursor::setPos(pointer);
    form->controls().Text1->SetFocus();
    form->controls().Text1->setSelStart(13);
    key();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 30000));
    // The caret's bottom-left corner in the editor's current box, taken to screen coordinates, is
    // where the menu's top-left must sit.
    const EditBox& box = form->controls().Text1->box(form->controls().Text1->currentIndex());
    const QPoint caret = box.viewport()->mapToGlobal(box.cursorRect().bottomLeft());
    EXPECT_EQ(menu.pos(), caret);
    menu.hide();
  }
}

// The whole shortcut list comes as one message box with the information icon. Its prompt starts
// with F1, and the ESC and ALT lines are set apart by an empty line; it ends with ALT+6.
TEST_F(KeyboardShortcutsTest, ShortcutListIsOneTranslatedMessage) {
  forms::ScriptedDialogs dialogs;
  form->controls().menuShortcutKeys->click();
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  const QString prompt = dialogs.boxRequests[0].prompt;
  EXPECT_TRUE(prompt.startsWith("F1 = Go to edit box.\r\nF4 = Pause-Resume.\r\n"));
  EXPECT_TRUE(prompt.contains("ESC = Stop.\r\n\r\nALT+1 = Decrease volume."));
  EXPECT_TRUE(prompt.endsWith("ALT+6 = Increase pitch."));
  EXPECT_EQ(dialogs.boxRequests[0].title, "Shortcut List");
  EXPECT_EQ(dialogs.boxRequests[0].style, forms::kMbIconInformation);
}

}  // namespace

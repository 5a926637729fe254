// Keys of the main window (seen before the focused control) and of the editor, so that every
// speech command, the voice choice and the three knobs can be reached without a mouse.
#include <forms/dialogs.h>

#include <QApplication>

#include "dialogs/form_find.h"
#include "shell/form1.h"
#include "support/multi_lang.h"

using MultiLang::TranslateText;

namespace {

// A Shift value with no modifier bits set; comparisons against it need an exact match.
constexpr int kNoModifier = 0;

// Assumes F1 to F12 have consecutive codes from kVkF1; functionKey(5) is kVkF1 + 4.
int functionKey(int n) {
  return forms::kVkF1 + n - 1;
}

}  // namespace

// Runs before the focused control sees the key. consume() sets KeyHandled, which Form_KeyPress
// reads to drop the key's character, and clears KeyCode.
void Form1::Form_KeyDown(int& KeyCode, int& Shift) {
  auto consume = [&] {
    KeyHandled = true;
    KeyCode = 0;
  };
  // The knobs' own Up and Down keys step them.
  auto knobStep = [&](const char* knob, int arrow) {
    if (forms::Control* button = find(QString::fromLatin1(knob))) {
      int code = arrow;
      int noShift = kNoModifier;
      if (button->keys().keyDown) button->keys().keyDown(code, noShift);
    }
    controls().Text1->SetFocus();
    consume();
  };

  // Only Alt alone matches; Alt with other digits or keys falls through to the checks below.
  if (Shift == forms::kAltMask) {
    switch (KeyCode) {
      case '1':
        return knobStep("PictureVolumeButton", forms::kVkDown);
      case '2':
        return knobStep("PictureVolumeButton", forms::kVkUp);
      case '3':
        return knobStep("PictureSpeedButton", forms::kVkDown);
      case '4':
        return knobStep("PictureSpeedButton", forms::kVkUp);
      case '5':
        return knobStep("PicturePitchButton", forms::kVkDown);
      case '6':
        return knobStep("PicturePitchButton", forms::kVkUp);
      default:
        break;
    }
  }

  const int key = KeyCode;
  // F1 and F4 need no modifier, while F5 to F9 fire with any modifier held.
  if (key == functionKey(1) && Shift == kNoModifier) {
    controls().Text1->SetFocus();
  } else if (key == functionKey(4) && Shift == kNoModifier) {
    CommandPauseResume_Click();
  } else if (key == functionKey(5)) {
    SpeakButton_Click();
  } else if (key == functionKey(6)) {
    CommandSpeakPrevLine_Click();
  } else if (key == functionKey(7)) {
    CommandSpeakCurrentLine_Click();
  } else if (key == functionKey(8)) {
    CommandSpeakNextLine_Click();
  } else if (key == functionKey(9)) {
    CommandSpeakFromThisLine_Click();
  } else if (key == functionKey(11) || key == functionKey(12)) {
    // F12 moves to the next voice and F11 to the previous one; with Shift alone they jump to the
    // last or the first voice.
    selectVoiceByKey(key == functionKey(12), Shift == forms::kShiftMask);
  } else if (key == 'S' && Shift == forms::kCtrlMask) {
    runMenuCommand(controls().menuSaveTextFileAs);
  } else if (key == 'S' && Shift == (forms::kCtrlMask | forms::kShiftMask)) {
    runMenuCommand(controls().menuSaveAudioFileAs);
  } else if (key == 'W' && Shift == forms::kCtrlMask) {
    runMenuCommand(controls().menuNew);
  } else if (key == 'O' && Shift == forms::kCtrlMask) {
    runMenuCommand(controls().menuOpen);
  } else if (key == forms::kVkEscape) {
    // Outside speaking, pausing or listening, Escape returns without being consumed and leaves
    // KeyHandled unchanged.
    if (Speech->state() != State::Speaking && Speech->state() != State::Paused &&
        Speech->state() != State::PausedListening && Speech->state() != State::Listening)
      return;
    Speech->requestStop();
    editorView_.placeCaretAtLine(Speech->currentLine() - 1);
  } else if (key == forms::kVkTab) {
    // Tab is consumed before tabKey runs, so the focused control never receives it; any modifier
    // means backwards.
    consume();
    tabKey(Shift != kNoModifier);
    return;
  } else {
    // Unmatched keys clear KeyHandled so that Form_KeyPress lets their character through.
    KeyHandled = false;
    return;
  }
  consume();
}

// Called after Form_KeyDown for the same key; a zero KeyAscii drops the character.
void Form1::Form_KeyPress(int& KeyAscii) {
  if (KeyHandled) KeyAscii = 0;
}

// The command of a File menu item, also while the menu shows the item disabled.
void Form1::runMenuCommand(forms::MenuItem* item) {
  if (item->onClick) item->onClick();
}

// Wraps around at both ends. With 3 entries, next from 2 gives 0 and previous from 0 gives 2. With
// nothing selected (-1), next gives 0 and previous gives 2. Jumping to an end needs at least 2
// entries.
void Form1::selectVoiceByKey(bool next, bool toEnd) {
  auto* voices = find<forms::ComboBox>(QStringLiteral("ComboVoci"));
  if (!voices) return;
  const int count = voices->listCount();
  if (toEnd) {
    if (count >= 2) voices->setListIndex(next ? count - 1 : 0);
    return;
  }
  if (count == 0) return;
  const int current = voices->listIndex();
  if (next)
    voices->setListIndex(current < 0 || current >= count - 1 ? 0 : current + 1);
  else
    voices->setListIndex(current <= 0 ? count - 1 : current - 1);
}

void Form1::tabKey(bool backwards) {
  const std::vector<forms::Control*> order = tabOrder();
  forms::Control* focused = focusedTabControl(order);
  // In keyboard edit mode, Tab in the editor inserts four spaces instead of moving focus.
  if (controls().menuKeyboardEditMode->checked() && focused && focused->name() == QLatin1String("Text1")) {
    controls().Text1->Insert(QStringLiteral("    "));
    controls().Text1->ScrollToActualPos();
    return;
  }
  MoveFocusByTabIndex(backwards);
}

// Keys not matched here return without touching KeyHandled or KeyCode.
void Form1::Text1_KeyDown(int& KeyCode, int& Shift) {
  const int key = KeyCode;
  if (Shift == forms::kAltMask && key == forms::kVkLeft) {
    CommandSpeakCurrentLine_Click();
  } else if (Shift == forms::kAltMask && key == forms::kVkRight) {
    CommandSpeakFromThisLine_Click();
  } else if (Shift == forms::kAltMask && key == forms::kVkUp) {
    CommandSpeakPrevLine_Click();
  } else if (Shift == forms::kAltMask && key == forms::kVkDown) {
    CommandSpeakNextLine_Click();
  } else if (Shift == forms::kCtrlMask && key == 'A') {
    controls().Text1->setSelStart(0);
    controls().Text1->setSelLength(controls().Text1->Length());
  } else if (Shift == forms::kCtrlMask && key == 'F') {
    menuFind_Click();
  } else if (Shift == forms::kCtrlMask && key == 'R') {
    menuReplace_Click();
  } else if (Shift == kNoModifier && key == functionKey(3)) {
    // F3 repeats the search through the find window's own Find command.
    FindWindow->CommandFind_Click();
  } else {
    return;
  }
  KeyHandled = true;
  KeyCode = 0;
}

void Form1::menuShortcutKeys_Click() {
  // The empty string leaves a blank line between the speech keys and the knob keys once joined
  // with CR LF; the whole text is translated as one block.
  const QStringList lines = {
      "F1 = Go to edit box.",
      "F4 = Pause-Resume.",
      "F5 = Speak-Stop.",
      "F6 or ALT+UP = Speak Previous Line.",
      "F7 or ALT+LEFT = Speak Current Line.",
      "F8 or ALT+DOWN = Speak Next Line.",
      "F9 or ALT+RIGHT = Speak From Cursor.",
      "F11 = Switch to previous voice.",
      "F12 = Switch to next voice.",
      "F11+SHIFT = Switch to first voice.",
      "F12+SHIFT = Switch to last voice.",
      "ESC = Stop.",
      "",
      "ALT+1 = Decrease volume.",
      "ALT+2 = Increase volume.",
      "ALT+3 = Decrease speed.",
      "ALT+4 = Increase speed.",
      "ALT+5 = Decrease pitch.",
      "ALT+6 = Increase pitch.",
  };
  forms::msgBox(TranslateText(lines.join(QStringLiteral("\r\n"))), forms::kMbIconInformation,
                TranslateText(QStringLiteral("Shortcut List")));
}

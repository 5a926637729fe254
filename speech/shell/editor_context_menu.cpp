// The editor's own context menu (MenuQuickVoiceSelect, shown in place of the edit box's menu) and
// its clipboard commands. The voice submenus by language come first; the voices code fills them.
#include "shell/editor_context_menu.h"
#include "documents/clipboard_text.h"
#include "shell/form1.h"

// window_.add makes the named item under `parent`. The caption is set before the pointer to the
// window's item is returned.
forms::MenuItem* EditorContextMenu::item(const QString& name, const QString& caption,
                                         forms::MenuItem* parent) {
  auto* item = &window_.add<forms::MenuItem>(name, -1, parent);
  item->setCaption(caption);
  return item;
}

// Items are added in the order they should appear under MenuQuickVoiceSelect, after the voice
// submenus. wireHandlers comes last because it needs every item pointer set above.
void EditorContextMenu::build() {
  // Each separator has a name of its own: the members of a control array are kept together.
  int separators = 0;
  // Separator names run menuContextSeparator1, 2, 3 and so on: the pre-increment makes the first
  // 1, and each name differs from the others. A caption of "-" draws the item as a separator line.
  auto separator = [&] {
    window_
        .add<forms::MenuItem>(QStringLiteral("menuContextSeparator%1").arg(++separators), -1,
                              window_.controls().MenuQuickVoiceSelect)
        .setCaption(QStringLiteral("-"));
  };
  forms::MenuItem* menu = window_.controls().MenuQuickVoiceSelect;

  separator();
  menuInsertSpecialTAG =
      item(QStringLiteral("menuInsertSpecialTAG"), QStringLiteral("Insert special TAG"), menu);
  menuSilenceTAG = item(QStringLiteral("menuSilenceTAG"), QStringLiteral("Silence"), menuInsertSpecialTAG);
  menuVolumeTAG =
      item(QStringLiteral("menuVolumeTAG"), QStringLiteral("Volume (0 to 100)"), menuInsertSpecialTAG);
  menuSpeedTAG =
      item(QStringLiteral("menuSpeedTAG"), QStringLiteral("Speed (-10 to 10)"), menuInsertSpecialTAG);
  menuPitchTAG =
      item(QStringLiteral("menuPitchTAG"), QStringLiteral("Pitch (-10 to 10)"), menuInsertSpecialTAG);
  menuSpellTAG = item(QStringLiteral("menuSpellTAG"), QStringLiteral("Spell"), menuInsertSpecialTAG);
  menuEmphasizeTAG =
      item(QStringLiteral("menuEmphasizeTAG"), QStringLiteral("Emphasize"), menuInsertSpecialTAG);
  menuInsertCustomTAG =
      item(QStringLiteral("menuInsertCustomTAG"), QStringLiteral("Insert custom TAG"), menu);
  // Runs once menuInsertCustomTAG exists, since the custom tag submenus hang under it.
  buildCustomTagMenus();
  menuInsertKEYWORD = item(QStringLiteral("menuInsertKEYWORD"), QStringLiteral("Insert KEYWORD"), menu);
  forms::MenuItem* keywords = menuInsertKEYWORD;
  menuOpenSelectedFile =
      item(QStringLiteral("menuOpenSelectedFile"), QStringLiteral("Run file..."), keywords);
  menuSpeechSelectedFile =
      item(QStringLiteral("menuSpeechSelectedFile"), QStringLiteral("Speak txt file..."), keywords);
  menuPlaySoundFile =
      item(QStringLiteral("menuPlaySoundFile"), QStringLiteral("Play wav or mp3 file..."), keywords);
  menuSTOPSpeak = item(QStringLiteral("menuSTOPSpeak"), QStringLiteral("Stop speak"), keywords);
  menuWait = item(QStringLiteral("menuWait"), QStringLiteral("Wait (1 to 10)"), keywords);
  menuCloseOrabel = item(QStringLiteral("menuCloseOrabel"), QStringLiteral("Close Orabel"), keywords);
  menuBreakFile =
      item(QStringLiteral("menuBreakFile"), QStringLiteral("Break (Split output file here)"), keywords);
  menuRecognitionSample =
      item(QStringLiteral("menuRecognitionSample"), QStringLiteral("Recognition sample"), keywords);
  menuCallRoutineSample =
      item(QStringLiteral("menuCallRoutineSample"), QStringLiteral("Call routine sample"), keywords);
  menuRandomSentenciesSample = item(QStringLiteral("menuRandomSentenciesSample"),
                                    QStringLiteral("Random sentencies sample"), keywords);
  menuRecognitionWithTimeoutSample = item(QStringLiteral("menuRecognitionWithTimeoutSample"),
                                          QStringLiteral("Recognition with timeout sample"), keywords);

  separator();
  // These two items are stored in the window's controls rather than here, because Form1 hooks
  // their clicks to its own speak handlers.
  window_.controls().menuSpeakSelected =
      item(QStringLiteral("menuSpeakSelected"), QStringLiteral("Speak selected"), menu);
  window_.controls().menuSpeakFromHere =
      item(QStringLiteral("menuSpeakFromHere"), QStringLiteral("Speak from here"), menu);

  separator();
  menuCut = item(QStringLiteral("menuCut"), QStringLiteral("Cut"), menu);
  menuCopy = item(QStringLiteral("menuCopy"), QStringLiteral("Copy"), menu);
  menuPaste = item(QStringLiteral("menuPaste"), QStringLiteral("Paste"), menu);
  menuDelete = item(QStringLiteral("menuDelete"), QStringLiteral("Delete"), menu);
  separator();
  menuSelectAll = item(QStringLiteral("menuSelectAll"), QStringLiteral("Select all"), menu);

  wireHandlers();
}

// The clipboard gets the selected text; with an empty selection it gets "". The start and length
// are set again afterwards, so the selection stays where it was before scrolling.
void EditorContextMenu::menuCopy_Click() {
  Text& editor = *window_.controls().Text1;
  const int start = editor.SelStart();
  const int length = editor.SelLength();
  PutOnClipboard(editor.text().mid(start, length));
  editor.setSelStart(start);
  editor.setSelLength(length);
  editor.ScrollToActualPos();
}

// Example: with "hello world" and 5 characters selected from 6, "world" goes to the clipboard and
// the text becomes "hello ". The caret then goes to 6.
void EditorContextMenu::menuCut_Click() {
  Text& editor = *window_.controls().Text1;
  const int start = editor.SelStart();
  const int length = editor.SelLength();
  const QString text = editor.text();
  PutOnClipboard(text.mid(start, length));
  // The text is rebuilt from the parts before and after the selection. With a length of 0 it comes
  // out unchanged but is still set again.
  editor.setText(text.left(start) + text.mid(start + length));
  editor.setSelStart(start);
  editor.ScrollToActualPos();
}

void EditorContextMenu::menuDelete_Click() {
  Text& editor = *window_.controls().Text1;
  const int start = editor.SelStart();
  const QString text = editor.text();
  // This is the same rebuild as Cut, with nothing put on the clipboard.
  editor.setText(text.left(start) + text.mid(start + editor.SelLength()));
  editor.setSelStart(start);
  editor.ScrollToActualPos();
}

void EditorContextMenu::menuPaste_Click() {
  Text& editor = *window_.controls().Text1;
  const QString text = ClipboardText();
  // An empty clipboard text leaves the editor and its scroll position untouched.
  if (text.isEmpty()) return;
  editor.Insert(text);
  editor.ScrollToActualPos();
}

void EditorContextMenu::menuSelectAll_Click() {
  Text& editor = *window_.controls().Text1;
  editor.setSelStart(0);
  // The selection runs from 0 over Length() characters, so it covers the whole text.
  editor.setSelLength(editor.Length());
  editor.ScrollToActualPos();
}

// The editor's own context menu (MenuQuickVoiceSelect, shown in place of the edit box's menu) and
// its clipboard commands. The voice submenus by language come first; the voices code fills them.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "line_ends.h"
#include "shell/form1.h"

forms::MenuItem* Form1::contextItem(const QString& name, const QString& caption, forms::MenuItem* parent) {
  auto* item = &add<forms::MenuItem>(name, -1, parent);
  item->setCaption(caption);
  return item;
}

void Form1::buildEditorContextMenu() {
  // Each separator has a name of its own: the members of a control array are kept together.
  int separators = 0;
  auto separator = [&] {
    add<forms::MenuItem>(QStringLiteral("menuContextSeparator%1").arg(++separators), -1, MenuQuickVoiceSelect)
        .setCaption(QStringLiteral("-"));
  };
  forms::MenuItem* menu = MenuQuickVoiceSelect;

  separator();
  menuInsertSpecialTAG =
      contextItem(QStringLiteral("menuInsertSpecialTAG"), QStringLiteral("Insert special TAG"), menu);
  menuSilenceTAG =
      contextItem(QStringLiteral("menuSilenceTAG"), QStringLiteral("Silence"), menuInsertSpecialTAG);
  menuVolumeTAG =
      contextItem(QStringLiteral("menuVolumeTAG"), QStringLiteral("Volume (0 to 100)"), menuInsertSpecialTAG);
  menuSpeedTAG =
      contextItem(QStringLiteral("menuSpeedTAG"), QStringLiteral("Speed (-10 to 10)"), menuInsertSpecialTAG);
  menuPitchTAG =
      contextItem(QStringLiteral("menuPitchTAG"), QStringLiteral("Pitch (-10 to 10)"), menuInsertSpecialTAG);
  menuSpellTAG = contextItem(QStringLiteral("menuSpellTAG"), QStringLiteral("Spell"), menuInsertSpecialTAG);
  menuEmphasizeTAG =
      contextItem(QStringLiteral("menuEmphasizeTAG"), QStringLiteral("Emphasize"), menuInsertSpecialTAG);
  menuInsertCustomTAG =
      contextItem(QStringLiteral("menuInsertCustomTAG"), QStringLiteral("Insert custom TAG"), menu);
  buildCustomTagMenus();
  menuInsertKEYWORD =
      contextItem(QStringLiteral("menuInsertKEYWORD"), QStringLiteral("Insert KEYWORD"), menu);
  forms::MenuItem* keywords = menuInsertKEYWORD;
  menuOpenSelectedFile =
      contextItem(QStringLiteral("menuOpenSelectedFile"), QStringLiteral("Run file..."), keywords);
  menuSpeechSelectedFile =
      contextItem(QStringLiteral("menuSpeechSelectedFile"), QStringLiteral("Speak txt file..."), keywords);
  menuPlaySoundFile =
      contextItem(QStringLiteral("menuPlaySoundFile"), QStringLiteral("Play wav or mp3 file..."), keywords);
  menuSTOPSpeak = contextItem(QStringLiteral("menuSTOPSpeak"), QStringLiteral("Stop speak"), keywords);
  menuWait = contextItem(QStringLiteral("menuWait"), QStringLiteral("Wait (1 to 10)"), keywords);
  menuCloseOrabel = contextItem(QStringLiteral("menuCloseOrabel"), QStringLiteral("Close Orabel"), keywords);
  menuBreakFile = contextItem(QStringLiteral("menuBreakFile"),
                              QStringLiteral("Break (Split output file here)"), keywords);
  menuRecognitionSample =
      contextItem(QStringLiteral("menuRecognitionSample"), QStringLiteral("Recognition sample"), keywords);
  menuCallRoutineSample =
      contextItem(QStringLiteral("menuCallRoutineSample"), QStringLiteral("Call routine sample"), keywords);
  menuRandomSentenciesSample = contextItem(QStringLiteral("menuRandomSentenciesSample"),
                                           QStringLiteral("Random sentencies sample"), keywords);
  menuRecognitionWithTimeoutSample = contextItem(QStringLiteral("menuRecognitionWithTimeoutSample"),
                                                 QStringLiteral("Recognition with timeout sample"), keywords);

  separator();
  menuSpeakSelected =
      contextItem(QStringLiteral("menuSpeakSelected"), QStringLiteral("Speak selected"), menu);
  menuSpeakFromHere =
      contextItem(QStringLiteral("menuSpeakFromHere"), QStringLiteral("Speak from here"), menu);

  separator();
  menuCut = contextItem(QStringLiteral("menuCut"), QStringLiteral("Cut"), menu);
  menuCopy = contextItem(QStringLiteral("menuCopy"), QStringLiteral("Copy"), menu);
  menuPaste = contextItem(QStringLiteral("menuPaste"), QStringLiteral("Paste"), menu);
  menuDelete = contextItem(QStringLiteral("menuDelete"), QStringLiteral("Delete"), menu);
  separator();
  menuSelectAll = contextItem(QStringLiteral("menuSelectAll"), QStringLiteral("Select all"), menu);

  const std::pair<forms::MenuItem*, void (Form1::*)()> handlers[] = {
      {menuSilenceTAG, &Form1::menuSilenceTAG_Click},
      {menuVolumeTAG, &Form1::menuVolumeTAG_Click},
      {menuSpeedTAG, &Form1::menuSpeedTAG_Click},
      {menuPitchTAG, &Form1::menuPitchTAG_Click},
      {menuSpellTAG, &Form1::menuSpellTAG_Click},
      {menuEmphasizeTAG, &Form1::menuEmphasizeTAG_Click},
      {menuOpenSelectedFile, &Form1::menuOpenSelectedFile_Click},
      {menuSpeechSelectedFile, &Form1::menuSpeechSelectedFile_Click},
      {menuPlaySoundFile, &Form1::menuPlaySoundFile_Click},
      {menuSTOPSpeak, &Form1::menuSTOPSpeak_Click},
      {menuWait, &Form1::menuWait_Click},
      {menuCloseOrabel, &Form1::menuCloseOrabel_Click},
      {menuBreakFile, &Form1::menuBreakFile_Click},
      {menuRecognitionSample, &Form1::menuRecognitionSample_Click},
      {menuCallRoutineSample, &Form1::menuCallRoutineSample_Click},
      {menuRandomSentenciesSample, &Form1::menuRandomSentenciesSample_Click},
      {menuRecognitionWithTimeoutSample, &Form1::menuRecognitionWithTimeoutSample_Click},
      {menuCut, &Form1::menuCut_Click},
      {menuCopy, &Form1::menuCopy_Click},
      {menuPaste, &Form1::menuPaste_Click},
      {menuDelete, &Form1::menuDelete_Click},
      {menuSelectAll, &Form1::menuSelectAll_Click},
  };
  for (const auto& [item, handler] : handlers)
    item->onClick = [this, handler = handler] { (this->*handler)(); };
}

void Form1::Text1_ContextMenu(bool& Cancel) {
  popupMenu(*MenuQuickVoiceSelect);
  Cancel = true;
}

QString Form1::GetClipboardText() {
  // A clipboard that another program holds or that holds no text reads as empty.
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  return data && data->hasText() ? LineEnds::ToEditor(data->text()) : QString();
}

namespace {

void putOnClipboard(const QString& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    clipboard->clear();
    clipboard->setText(text);
  }
}

}  // namespace

void Form1::menuCopy_Click() {
  const int start = Text1->SelStart();
  const int length = Text1->SelLength();
  putOnClipboard(Text1->text().mid(start, length));
  Text1->setSelStart(start);
  Text1->setSelLength(length);
  Text1->ScrollToActualPos();
}

void Form1::menuCut_Click() {
  const int start = Text1->SelStart();
  const int length = Text1->SelLength();
  const QString text = Text1->text();
  putOnClipboard(text.mid(start, length));
  Text1->setText(text.left(start) + text.mid(start + length));
  Text1->setSelStart(start);
  Text1->ScrollToActualPos();
}

void Form1::menuDelete_Click() {
  const int start = Text1->SelStart();
  const QString text = Text1->text();
  Text1->setText(text.left(start) + text.mid(start + Text1->SelLength()));
  Text1->setSelStart(start);
  Text1->ScrollToActualPos();
}

void Form1::menuPaste_Click() {
  const QString text = GetClipboardText();
  if (text.isEmpty()) return;
  Text1->Insert(text);
  Text1->ScrollToActualPos();
}

void Form1::menuSelectAll_Click() {
  Text1->setSelStart(0);
  Text1->setSelLength(Text1->Length());
  Text1->ScrollToActualPos();
}

// Tags and keyword lines that the editor's context menu inserts: speech-engine tags inside a line
// with their value selected for overtyping, whole "#" keyword lines at the caret line, the sample
// scripts, and the "#VOICE" line of the quick voice selection.
#include <msgwin/msgwin.h>

#include "controller/sample_scripts.h"
#include "kel_common_dialog.h"
#include "kel_path_manager.h"
#include "multi_lang.h"
#include "shell/form1.h"
#include "shell/line_insertion.h"

using MultiLang::TranslateText;

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// One filter of the file dialog in its NUL-separated form.
QString dialogFilter(const QString& description, const QString& patterns) {
  return description + QChar(0) + patterns + QChar(0);
}

QString quoted(const QString& path) {
  return QStringLiteral("\"") + path + QStringLiteral("\"");
}

}  // namespace

// ---- Whole lines -----------------------------------------------------------------------------

void Form1::InsertLineAtCaret(const QString& text) {
  const QString current = Text1->text();
  const qsizetype start = LineInsertion::CaretLineStart(current, Text1->SelStart());
  Text1->setText(current.left(start) + text + current.mid(start));
  Text1->setSelStart(static_cast<int>(start + text.size() - LineInsertion::kLineBreakLength));
  Text1->ScrollToActualPos();
  Text1->SetFocus();
}

void Form1::InsertVoiceTagLine() {
  const VoiceInfo* voice = selectedVoiceInfo();
  if (!voice) return;
  const QString line = QStringLiteral("#VOICE ") + voice->Name + kLineBreak;
  const QString current = Text1->text();
  const qsizetype start = LineInsertion::CaretLineStart(current, Text1->SelStart());
  Text1->setText(LineInsertion::WithVoiceLine(current, start, line));
  Text1->setSelStart(static_cast<int>(start + line.size()));
  Text1->ScrollToActualPos();
  Text1->SetFocus();
}

// ---- Special tags ------------------------------------------------------------------------------

void Form1::insertSpecialTag(const QString& tag, const QString& value) {
  const int caret = Text1->SelStart();
  const QString current = Text1->text();
  // A selection is kept: its characters follow the tag.
  Text1->setText(current.left(caret) + tag + current.mid(caret));
  if (value.isEmpty()) {
    Text1->setSelStart(caret + static_cast<int>(tag.size()));
  } else {
    Text1->setSelStart(caret + static_cast<int>(tag.indexOf(value)));
    Text1->setSelLength(static_cast<int>(value.size()));
  }
  Text1->ScrollToActualPos();
}

void Form1::menuSilenceTAG_Click() {
  insertSpecialTag(QStringLiteral(" '<SILENCE MSEC=\"500\"/>' "), QStringLiteral("500"));
}

void Form1::menuVolumeTAG_Click() {
  insertSpecialTag(QStringLiteral("<VOLUME LEVEL=\"50\"/>"), QStringLiteral("50"));
}

void Form1::menuSpeedTAG_Click() {
  insertSpecialTag(QStringLiteral("<RATE ABSSPEED=\"0\"/>"), QStringLiteral("0"));
}

void Form1::menuPitchTAG_Click() {
  insertSpecialTag(QStringLiteral("<PITCH ABSMIDDLE=\"0\"/>"), QStringLiteral("0"));
}

void Form1::menuSpellTAG_Click() {
  insertSpecialTag(QStringLiteral("<SPELL> SpelledText </SPELL>"), QStringLiteral("SpelledText"));
}

void Form1::menuEmphasizeTAG_Click() {
  insertSpecialTag(QStringLiteral("<EMPH>"), QString());
}

// ---- Keyword lines -----------------------------------------------------------------------------

QString Form1::chooseFileToInsert(const QString& title, const QString& filter) {
  QStringList paths;
  int16_t filterIndex = 0;
  if (KelCommonDialog().OpenFileEx(paths, msgwin::attachWidget(this), title, filter, filterIndex, QString(),
                                   QString(), QString()) == 0)
    return QString();
  return paths.value(0);
}

void Form1::menuOpenSelectedFile_Click() {
  const QString path = chooseFileToInsert(TranslateText(QStringLiteral("Open File...")), QString());
  if (!path.isEmpty()) InsertLineAtCaret(QStringLiteral("#EXECUTE ") + quoted(path) + kLineBreak);
}

void Form1::menuSpeechSelectedFile_Click() {
  const QString path =
      chooseFileToInsert(TranslateText(QStringLiteral("Open File...")),
                         dialogFilter(QStringLiteral("Txt File (*.txt)"), QStringLiteral("*.txt")));
  if (!path.isEmpty()) InsertLineAtCaret(QStringLiteral("#OPEN ") + quoted(path) + kLineBreak);
}

void Form1::menuPlaySoundFile_Click() {
  const QString path = chooseFileToInsert(
      QStringLiteral("Open Sound File..."),
      dialogFilter(QStringLiteral("Sound Files (*.wav, *.mp3)"), QStringLiteral("*.wav;*.mp3")));
  if (path.isEmpty()) return;
  const QString extension = KelPathManager().GetExtension(path).toLower();
  if (extension != QLatin1String(".wav") && extension != QLatin1String(".mp3")) return;
  InsertLineAtCaret(QStringLiteral("#PLAY ") + quoted(path) + kLineBreak);
}

void Form1::menuSTOPSpeak_Click() {
  InsertLineAtCaret(QStringLiteral("#STOP") + kLineBreak);
}

void Form1::menuWait_Click() {
  InsertLineAtCaret(QStringLiteral("#WAIT 3") + kLineBreak);
}

void Form1::menuCloseOrabel_Click() {
  InsertLineAtCaret(QStringLiteral("#CLOSE") + kLineBreak);
}

void Form1::menuBreakFile_Click() {
  InsertLineAtCaret(QStringLiteral("#BREAK") + kLineBreak);
}

void Form1::menuRecognitionSample_Click() {
  InsertLineAtCaret(SampleScripts::AsInsertedText(SampleScripts::Recognition()));
}

void Form1::menuCallRoutineSample_Click() {
  InsertLineAtCaret(SampleScripts::AsInsertedText(SampleScripts::CallRoutine()));
}

void Form1::menuRandomSentenciesSample_Click() {
  InsertLineAtCaret(SampleScripts::AsInsertedText(SampleScripts::RandomSentences()));
}

void Form1::menuRecognitionWithTimeoutSample_Click() {
  InsertLineAtCaret(SampleScripts::AsInsertedText(SampleScripts::RecognitionWithTimeout()));
}

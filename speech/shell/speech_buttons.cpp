// The buttons, menu items and keys by which the user starts, stops, pauses and resumes speech:
// each turns the click into a call of the speech controller.
#include "shell/form1.h"
#include "support/trim_blanks.h"

namespace {

constexpr int kKeyEnter = 13;

}  // namespace

void Form1::SpeakButton_Click() {
  Speech->speakOrStop();
}

void Form1::CommandPauseResume_Click() {
  Speech->pauseResume();
}

void Form1::CommandSpeakFromThisLine_Click() {
  Speech->speakFromCaretLineOrStop();
}

void Form1::CommandSpeakPrevLine_Click() {
  Speech->speakLine(-1);
}
void Form1::CommandSpeakCurrentLine_Click() {
  Speech->speakLine(0);
}
void Form1::CommandSpeakNextLine_Click() {
  Speech->speakLine(1);
}

void Form1::menuSpeakFromHere_Click() {
  if (Speech->stopSpeakingNow()) {
    const int32_t line = controls().Text1->GetCurrentLineIndex();
    const int32_t column = controls().Text1->SelStart() - controls().Text1->GetPosStartFromLineIndex(line);
    Speech->speak(controls().Text1->text(), line, SpeechController::kToTheEnd, EditorFollow{}, column);
  }
  run_.kick();
}

void Form1::menuSpeakSelected_Click() {
  if (Speech->stopSpeakingNow())
    Speech->speak(controls().Text1->text().mid(controls().Text1->SelStart(), controls().Text1->SelLength()));
  run_.kick();
}

void Form1::Text1_KeyPress(int& KeyAscii) {
  if (KeyAscii != kKeyEnter) return;
  const bool chatBotAnswers = controls().CheckIA->enabled() && controls().CheckIA->value() == 1;
  if (!chatBotAnswers && controls().CheckSpeechLineOnPressEnter->value() != 1) return;
  if (!Speech->stopSpeakingNow()) return;

  // The caret's whole line, found in the text before the new line break goes in.
  const QString text = controls().Text1->text();
  const int32_t caret = controls().Text1->SelStart();
  qsizetype lineStart = 0;  // zero-based here
  if (caret > 0) {
    const qsizetype lastBreak = text.left(caret).lastIndexOf(QStringLiteral("\r\n"));
    if (lastBreak >= 0) lineStart = lastBreak + 2;
  }
  if (caret == lineStart) return;
  qsizetype lineEnd = text.indexOf(QStringLiteral("\r\n"), lineStart);
  if (lineEnd < 0) lineEnd = text.size();

  QString line = text.mid(lineStart, lineEnd - lineStart);
  line.replace(QLatin1Char('\t'), QLatin1Char(' '));
  line = trimBlanks(line);
  if (chatBotAnswers) line = companions_.ChatBotAnswer(line);
  // A script line is never run from the keyboard, except a voice change.
  if (line.startsWith(QLatin1Char('#')) && !line.startsWith(QStringLiteral("#VOICE"))) return;

  Speech->speak(line);
}

// The commands by which the user starts, stops, pauses and resumes speech. None touches an engine:
// each fills the request variables, posts a request, and (except Enter) kicks the tick.
#include <algorithm>

#include "shell/form1.h"

namespace {

constexpr int kKeyEnter = 13;

QString trimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == QLatin1Char(' ')) ++first;
  while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
  return text.mid(first, last - first);
}

}  // namespace

void Form1::SpeakButton_Click() {
  switch (Speech->state()) {
    case State::Idle:
      Speech->PendingText = Text1->text();
      Speech->StopLine = -1;
      Speech->HighlightWords = true;
      setCaretFollowsTracking(1);
      Speech->SpeechRequest = Request::Speak;
      break;
    case State::Speaking:
    case State::Paused:
    case State::PausedListening:
    case State::Listening:
      Speech->SpeechRequest = Request::Stop;
      placeCaretAtLine(Speech->CurrentLine - 1, false);
      break;
    default:  // a render is stopped from its progress window
      break;
  }
  kick();
}

void Form1::CommandPauseResume_Click() {
  switch (Speech->state()) {
    case State::Speaking:
    case State::Listening:
      Speech->SpeechRequest = Request::Pause;
      placeCaretAtLine(Speech->CurrentLine - 1, false);
      break;
    case State::Paused:
    case State::PausedListening:
      Speech->SpeechRequest = Request::Resume;
      break;
    default:
      break;
  }
  kick();
}

void Form1::CommandSpeakFromThisLine_Click() {
  if (Speech->state() == State::Idle) {
    Speech->StartLine = Text1->GetCurrentLineIndex();
    Speech->PendingText = Text1->text();
    Speech->StopLine = -1;
    setCaretFollowsTracking(1);
    Speech->HighlightWords = true;
    Speech->SpeechRequest = Request::Speak;
  } else if (Speech->state() == State::Speaking) {
    Speech->SpeechRequest = Request::Stop;
  }
  kick();
}

void Form1::CommandSpeakPrevLine_Click() {
  speakSingleLine(-1);
}
void Form1::CommandSpeakCurrentLine_Click() {
  speakSingleLine(0);
}
void Form1::CommandSpeakNextLine_Click() {
  speakSingleLine(1);
}

// Stops speech in progress at once, so the idle branch of a command can follow in the same call.
// False when the controller is in a state the command leaves alone.
bool Form1::stopSpeakingNow() {
  if (Speech->state() == State::Speaking) {
    Speech->stop();
  }
  return Speech->state() == State::Idle;
}

void Form1::speakSingleLine(int32_t step) {
  if (stopSpeakingNow()) {
    int32_t line = Text1->GetCurrentLineIndex() + step;
    line = std::clamp(line, 0, std::max(0, Text1->LineCount() - 1));
    Speech->StartLine = line;
    placeCaretAtLine(line);
    Speech->PendingText = Text1->text();
    Speech->StopLine = line + 1;
    setCaretFollowsTracking(0);
    Speech->HighlightWords = true;
    Speech->SpeechRequest = Request::Speak;
  }
  kick();
}

void Form1::menuSpeakFromHere_Click() {
  if (stopSpeakingNow()) {
    Speech->StartLine = Text1->GetCurrentLineIndex();
    Speech->StartColumn = Text1->SelStart() - Text1->GetPosStartFromLineIndex(Speech->StartLine);
    Speech->PendingText = Text1->text();
    Speech->StopLine = -1;
    Speech->CaretFollows = false;
    Speech->HighlightWords = false;
    Speech->SpeechRequest = Request::Speak;
  }
  kick();
}

void Form1::menuSpeakSelected_Click() {
  if (stopSpeakingNow()) {
    Speech->PendingText = Text1->text().mid(Text1->SelStart(), Text1->SelLength());
    Speech->StopLine = -1;
    Speech->CaretFollows = false;
    Speech->HighlightWords = false;
    Speech->SpeechRequest = Request::Speak;
  }
  kick();
}

void Form1::Text1_KeyPress(int& KeyAscii) {
  if (KeyAscii != kKeyEnter) return;
  const bool chatBotAnswers = CheckIA->enabled() && CheckIA->value() == 1;
  if (!chatBotAnswers && CheckSpeechLineOnPressEnter->value() != 1) return;
  if (!stopSpeakingNow()) return;

  // The caret's whole line, found in the text before the new line break goes in.
  const QString text = Text1->text();
  const int32_t caret = Text1->SelStart();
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
  if (chatBotAnswers) line = ChatBotAnswer(line);
  // A script line is never run from the keyboard, except a voice change.
  if (line.startsWith(QLatin1Char('#')) && !line.startsWith(QStringLiteral("#VOICE"))) return;

  Speech->PendingText = line;
  Speech->StopLine = -1;
  Speech->CaretFollows = false;
  Speech->HighlightWords = false;
  Speech->SpeechRequest = Request::Speak;
}

void Form1::setCaretFollowsTracking(int32_t caretLineOffset) {
  if (CheckTracking->value() == 1) {
    Speech->CaretFollows = true;
    Speech->CaretLineOffset = caretLineOffset;
  } else {
    Speech->CaretFollows = false;
  }
}

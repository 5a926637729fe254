// The window as listening's host: a heard keyword goes to the speech controller, a dictated phrase
// into the editor (answered by the chat bot when that is on), the recording's time to the status
// bar and its "#PLAY" line to the caret's line. The recording panel's playback is watched by the
// tick through the companions port.
#include "shell/editor_lines.h"
#include "shell/form1.h"

void Form1::reportListeningProblem(const QString& message) {
  ReportScriptProblem(message);
}

void Form1::keywordHeard(const QString& keyword) {
  Speech->heard(keyword);
}

void Form1::phraseDictated(const QString& phrase) {
  const QString lastLine = Text1->GetLine(Text1->LineCount() - 1);
  const QString chatBotSeparator = lastLine.isEmpty() ? QString() : QStringLiteral("\r\n");
  const QString plainSeparator =
      lastLine.isEmpty() || lastLine.endsWith(QLatin1Char(' ')) ? QString() : QStringLiteral(" ");

  if (CheckIA->enabled() && CheckIA->value() == 1) {
    Text1->setText(Text1->text() + chatBotSeparator + phrase);
    if (Speech->state() == State::Speaking) {
      Speech->stop();
    }
    if (Speech->state() == State::Idle) {
      Speech->speak(ChatBotAnswer(phrase));  // the next regular tick speaks it
    }
  } else {
    Text1->setText(Text1->text() + plainSeparator + phrase);
  }
  Text1->setSelStart(Text1->Length());
}

void Form1::showRecordingStatus(const QString& caption) {
  StatusBar[1]->setCaption(caption);
}

QString Form1::documentPath() const {
  return document_.path();
}

void Form1::insertPlayLine(const QString& path) {
  InsertLineAtCaret(*Text1, PlayLine(path));
}

bool Form1::recordingPlaybackFinished() {
  return listening_.recordingPlaybackFinished();
}

void Form1::RecordingPlaybackEnded() {
  listening_.RecordingPlaybackEnded();
}

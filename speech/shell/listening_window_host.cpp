/*
 * Forwards listening events into the main window through its controls, speech controller,
 * companions and document. It keeps only a reference to the window, so the window must outlive the
 * host. Dictated text is always appended at the end of the editor, and the caret is then moved
 * there.
 */
#include "shell/listening_window_host.h"
#include "shell/editor_lines.h"
#include "shell/form1.h"

void ListeningWindowHost::reportListeningProblem(const QString& message) {
  window_.scriptActions().ReportScriptProblem(message);
}

void ListeningWindowHost::keywordHeard(const QString& keyword) {
  window_.Speech->heard(keyword);
}

void ListeningWindowHost::phraseDictated(const QString& phrase) {
  Text& editor = *window_.controls().Text1;
  // The editor's last line picks the separator. In chat bot mode the phrase starts a new line
  // unless that line is empty. In plain mode a space is added unless the line is empty or already
  // ends in one. For example, "hello" plus "world" gives "hello world".
  const QString lastLine = editor.GetLine(editor.LineCount() - 1);
  const QString chatBotSeparator = lastLine.isEmpty() ? QString() : QStringLiteral("\r\n");
  const QString plainSeparator =
      lastLine.isEmpty() || lastLine.endsWith(QLatin1Char(' ')) ? QString() : QStringLiteral(" ");

  if (window_.controls().CheckIA->enabled() && window_.controls().CheckIA->value() == 1) {
    editor.setText(editor.text() + chatBotSeparator + phrase);
    // Speech is stopped first so that the state can be Idle when it is checked next; if it is
    // still not Idle after stop(), no answer is queued.
    if (window_.Speech->state() == State::Speaking) {
      window_.Speech->stop();
    }
    if (window_.Speech->state() == State::Idle) {
      window_.Speech->speak(window_.companions().ChatBotAnswer(phrase));  // the next regular tick speaks it
    }
  } else {
    editor.setText(editor.text() + plainSeparator + phrase);
  }
  editor.setSelStart(editor.Length());
}

void ListeningWindowHost::showRecordingStatus(const QString& caption) {
  window_.controls().StatusBar[1]->setCaption(caption);
}

QString ListeningWindowHost::documentPath() const {
  return window_.document().path();
}

void ListeningWindowHost::insertPlayLine(const QString& path) {
  InsertLineAtCaret(*window_.controls().Text1, PlayLine(path));
}

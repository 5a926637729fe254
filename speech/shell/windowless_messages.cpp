/*
 * Sends message boxes and file dialogs to a stream when the run has no window. Constructing
 * WindowlessMessages installs it as the forms dialog handler, keeping the previous one and
 * restoring it on destruction. Each request first asks the `windowless` callback, then passes the
 * request on or answers it itself.
 */
#include "shell/windowless_messages.h"

#include <QRegularExpression>

// Runs of CR and LF become one space before trimming, so "a\r\n\r\nb" prints as one prefixed line
// ending "a b". The flush makes the line appear at once.
void WriteMessageLine(const QString& message, std::FILE* out) {
  static const QRegularExpression kLineBreaks(QStringLiteral("[\\r\\n]+"));
  const QString line = QString(message).replace(kLineBreaks, QStringLiteral(" ")).trimmed();
  const QByteArray bytes = "orabel: " + line.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
  std::fflush(out);
}

WindowlessMessages::WindowlessMessages(std::function<bool()> windowless, std::FILE* out)
    : windowless_(std::move(windowless)), out_(out), next_(forms::dialogs()) {
  forms::setDialogs(this);
}

WindowlessMessages::~WindowlessMessages() {
  forms::setDialogs(&next_);
}

// Asked on every call, so the choice follows the run's state at that moment. A windowless box
// returns the default answer for its style.
int WindowlessMessages::messageBox(const forms::MessageBoxRequest& request) {
  if (!windowless_()) return next_.messageBox(request);
  WriteMessageLine(request.prompt, out_);
  return forms::defaultMessageBoxAnswer(request.style);
}

forms::FileDialogAnswer WindowlessMessages::fileDialog(const forms::FileDialogRequest& request) {
  if (!windowless_()) return next_.fileDialog(request);
  return {};
}

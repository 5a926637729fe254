// Message boxes of a run without a visible window (hidden, or on a platform without a display):
// nobody reads the box, so its text goes to stderr, one line after the program's name, as
// command-line programs here report, and the box answers with its default button at once. A hidden
// run never waits for a click, also on a desktop. File dialogs are cancelled.
#pragma once

#include <forms/dialogs.h>

#include <QString>
#include <cstdio>
#include <functional>

// Writes `message` to `out` as one line after the program's name: "orabel: message".
void WriteMessageLine(const QString& message, std::FILE* out = stderr);

class WindowlessMessages : public forms::DialogService {
 public:
  // Sits in front of the service in use for its lifetime; `windowless` is asked at each box.
  explicit WindowlessMessages(std::function<bool()> windowless, std::FILE* out = stderr);
  ~WindowlessMessages() override;
  WindowlessMessages(const WindowlessMessages&) = delete;
  WindowlessMessages& operator=(const WindowlessMessages&) = delete;

  int messageBox(const forms::MessageBoxRequest& request) override;
  forms::FileDialogAnswer fileDialog(const forms::FileDialogRequest& request) override;

 private:
  std::function<bool()> windowless_;
  std::FILE* out_;
  forms::DialogService& next_;
};

// State of the application shell kept on the main window and read by the other subsystems.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <cstdint>

#include "controller/exit_status.h"
#include "line_ends.h"
#include "shell/dialog_folders.h"

struct ShellState {
  QString QuoteChar = QStringLiteral("\"");
  QString DocumentPath;
  QString ScriptDocument;  // a document the script opened, or being converted; "" for DocumentPath
  LineEnds::Style DocumentLineEnds = LineEnds::Style::Lf;  // what saving the document writes
  DialogFolders FileDialogFolders;
  // The document and caret position of the last run, reopened at start-up when that option is on.
  QString LastSavedFilename;
  int32_t LastCursorPosition = 0;
  bool HiddenMode = false;
  bool NoDisplay = false;  // the windows live off screen: nobody sees them
  QSet<QString> ReportedScriptProblems;  // written to stderr already in this run
  bool ResizeEnabled = false;
  bool Closing = false;
  bool ResolutionWarned = false;  // the small-screen message was shown, now or in an earlier run
  uint8_t LineBreakLength = 2;
  // The older engine's status cannot tell a pause from the end of speech.
  bool Sapi4Paused = false;
  int ExitCode = kExitDone;    // the worst status reported through reportExitStatus
  uint8_t EventLockCount = 0;  // raised by EventLock while the program itself changes a control
  QByteArray SilenceWav;
};

// Raises EventLockCount for its scope: the change handlers of the controls the program sets
// meanwhile see that no user made the change.
class EventLock {
 public:
  explicit EventLock(ShellState& shell) : count_(shell.EventLockCount) { ++count_; }
  ~EventLock() { --count_; }
  EventLock(const EventLock&) = delete;
  EventLock& operator=(const EventLock&) = delete;

 private:
  uint8_t& count_;
};

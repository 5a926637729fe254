// State of the application shell kept on the main window and read by the other subsystems.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

struct ShellState {
  QString QuoteChar = QStringLiteral("\"");
  QString DocumentPath;
  // The document and caret position of the last run, reopened at start-up when that option is on.
  QString LastSavedFilename;
  int32_t LastCursorPosition = 0;
  bool HiddenMode = false;
  bool ResizeEnabled = false;
  bool Closing = false;
  bool ResolutionWarned = false;  // the small-screen message was shown, now or in an earlier run
  uint8_t LineBreakLength = 2;
  int ExitCode = 0;  // 1 when start-up could not go on or a hidden run had nothing to do
  uint8_t EventLockCount = 0;
  QByteArray SilenceWav;
};

// State of the application shell kept on the main window and read by the other subsystems.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

struct ShellState {
  QString QuoteChar = QStringLiteral("\"");
  QString DocumentPath;
  bool HiddenMode = false;
  bool ResizeEnabled = false;
  bool Closing = false;
  uint8_t EventLockCount = 0;
  QByteArray SilenceWav;
};

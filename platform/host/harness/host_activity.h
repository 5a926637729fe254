// What a real host does of its own while a plug-in function runs and pumps its messages: it logs
// to its standard output and error, and it starts programs. The harness plays both on request, so
// tests can show that neither reaches into the plug-in's work (its connection, its files).
#pragma once

#include <string>

#include <QObject>
#include <QTimer>

class HostActivity : public QObject {
 public:
  // A numbered line to stdout and another to stderr every `intervalMs` (0: on every pass of the
  // event loop), each flushed at once.
  void chatter(int intervalMs);
  // `program` (no arguments) started and waited for at the first pass of the event loop after the
  // process receives SIGUSR1.
  void startOnSignal(const std::string& program);

 private:
  void sayLine();
  void startIfSignalled();

  QTimer chatter_;
  QTimer signalCheck_;
  std::string program_;
  int lines_ = 0;
};

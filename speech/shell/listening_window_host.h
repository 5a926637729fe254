// The window as listening's host: a heard keyword goes to the speech controller, a dictated phrase
// into the editor (answered by the chat bot when that is on), the recording's time to the status
// bar and its "#PLAY" line to the caret's line.
#pragma once

#include "listening/listening.h"

class Form1;

class ListeningWindowHost : public ListeningHost {
 public:
  explicit ListeningWindowHost(Form1& window) : window_(window) {}

  void reportListeningProblem(const QString& message) override;
  void keywordHeard(const QString& keyword) override;
  void phraseDictated(const QString& phrase) override;
  void showRecordingStatus(const QString& caption) override;
  QString documentPath() const override;
  void insertPlayLine(const QString& path) override;

 private:
  Form1& window_;
};

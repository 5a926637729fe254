#include "shell/form1.h"

void Form1::SplitIntoLines(const QString& text) {
  split(text);
}

void Form1::ClearLineQueue() {
  PendingText.clear();
  clear();
  SpeakingClipboardText = false;
}

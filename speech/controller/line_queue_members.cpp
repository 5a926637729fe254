#include "shell/form1.h"

void Form1::SplitIntoLines(const QString& text) {
  Speech->split(text);
}

void Form1::ClearLineQueue() {
  Speech->PendingText.clear();
  Speech->clear();
  Speech->SpeakingClipboardText = false;
}

/*
 * Forwards Form1's line-queue calls to its Speech controller.
 */
#include "shell/form1.h"

void Form1::SplitIntoLines(const QString& text) {
  Speech->split(text);
}

void Form1::ClearLineQueue() {
  Speech->clearLineQueue();
}

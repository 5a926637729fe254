// Events of the engines, on the UI thread: the word being spoken is selected in the editor, and
// the end of a stream kicks the tick so the next line follows without waiting for a regular tick.
#include "shell/form1.h"

void Form1::Voice_Word(int32_t CharacterPosition, int32_t Length) {
  if (CheckTracking->value() != 1 || !Speech->HighlightWords || Speech->LineCount <= 0) return;
  // The tick has already moved CurrentLine past the entry it handed to the engine.
  const int32_t entry = Speech->CurrentLine - 1;
  if (entry < 0 || entry >= Speech->LineCount) return;
  Text1->setSelStart(Speech->LineStarts[entry] + CharacterPosition - Speech->SpokenPrefixLength - 1);
  Text1->setSelLength(Length);
  Text1->ScrollToActualPos();
}

void Form1::Voice_EndStream() {
  kick();
}

void Form1::DSS_AudioStop() {
  kick();
}

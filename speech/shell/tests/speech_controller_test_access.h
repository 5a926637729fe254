// The controller access of speech_controller_access.h for tests of a main window's controller.
#pragma once

#include "controller/tests/speech_controller_access.h"
#include "shell/form1.h"

inline void setSpeechState(Form1& form, State state) {
  SpeechControllerTestAccess::setState(*form.Speech, state);
}

// Runs one "#" line the way the tick hands it to the controller's interpreter.
inline void runScriptLine(Form1& form, const QString& line) {
  SpeechControllerTestAccess::script(*form.Speech).ExecuteKeywordLine(line);
}

// Lets a test start a main window's speech controller in the state a case needs, and see the
// variables the controller keeps to itself.
#pragma once

#include "controller/speech_controller.h"
#include "shell/form1.h"

struct SpeechControllerTestAccess {
  static void setState(SpeechController& controller, State state) { controller.setState(state); }
  static SpeechControllerState& vars(SpeechController& controller) { return controller; }
  static ScriptInterpreter& script(SpeechController& controller) { return controller.script_; }
};

inline void setSpeechState(Form1& form, State state) {
  SpeechControllerTestAccess::setState(*form.Speech, state);
}

inline SpeechControllerState& controllerVars(SpeechController& controller) {
  return SpeechControllerTestAccess::vars(controller);
}

// Runs one "#" line the way the tick hands it to the controller's interpreter.
inline void runScriptLine(Form1& form, const QString& line) {
  SpeechControllerTestAccess::script(*form.Speech).ExecuteKeywordLine(line);
}

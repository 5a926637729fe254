// Lets a test start a speech controller in the state a case needs, and see the variables the
// controller keeps to itself. Needs no window, so the controller's own test binary uses it too.
#pragma once

#include "controller/speech_controller.h"

struct SpeechControllerTestAccess {
  static void setState(SpeechController& controller, State state) { controller.setState(state); }
  static SpeechControllerState& vars(SpeechController& controller) { return controller; }
  static ScriptInterpreter& script(SpeechController& controller) { return controller.script_; }
};

inline SpeechControllerState& controllerVars(SpeechController& controller) {
  return SpeechControllerTestAccess::vars(controller);
}

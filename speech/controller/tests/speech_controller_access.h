// Lets a test start a speech controller in the state a case needs, and see the variables the
// controller keeps to itself. Needs no window, so the controller's own test binary uses it too.
// The controller offers these to classes derived from it; a pointer to a member named through
// this class reaches them on any controller.
#pragma once

#include "controller/speech_controller.h"

struct SpeechControllerTestAccess : SpeechController {
  static void setState(SpeechController& controller, State state) {
    (controller.*&SpeechControllerTestAccess::forceState)(state);
  }
  // "::": inside a class derived from the controller, the plain name is its private base.
  static ::SpeechControllerState& vars(SpeechController& controller) {
    return (controller.*&SpeechControllerTestAccess::variables)();
  }
  static ScriptInterpreter& script(SpeechController& controller) {
    return (controller.*&SpeechControllerTestAccess::interpreter)();
  }
};

inline SpeechControllerState& controllerVars(SpeechController& controller) {
  return SpeechControllerTestAccess::vars(controller);
}

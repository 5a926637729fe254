// Puts a main window's speech controller into the state a test case starts from.
#pragma once

#include "controller/tests/speech_controller_test_access.h"
#include "shell/form1.h"

struct SpeechControllerTestAccess {
  static void setState(SpeechController& controller, State state) { controller.setState(state); }
};

inline void setSpeechState(Form1& form, State state) {
  SpeechControllerTestAccess::setState(*form.Speech, state);
}

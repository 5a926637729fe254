// The speech controller: the state every command and the tick meet through, with its variables,
// owned by the main window. setState() is the only writer of the state. UI thread only.
#pragma once

#include "controller/controller_state.h"

class Form1;

class SpeechController : public SpeechControllerState {
 public:
  State state() const { return state_; }

 private:
  // The tick and the render, which move the state, are still members of the main window.
  friend class Form1;
  // Tests start the controller in the state a case needs.
  friend struct SpeechControllerTestAccess;

  void setState(State next) { state_ = next; }

  State state_ = State::Idle;
};

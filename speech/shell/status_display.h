// Shows the controller's state: status word, lamp, button captions, editor lock, whether tracking
// can be switched, and the main window's visibility. Each state is drawn only on a change.
#pragma once

#include "controller/controller_ports.h"
#include "controller/display_states.h"

class Form1;

class StatusDisplay : public StatusViewPort {
 public:
  explicit StatusDisplay(Form1& window) : window_(window) {}

  void ShowReadyState() override { showDisplayState(DisplayStateId::Ready); }
  void ShowSavingState() override { showDisplayState(DisplayStateId::Saving); }
  void ShowPausedState() override { showDisplayState(DisplayStateId::Paused); }
  void ShowSpeakingState() override { showDisplayState(DisplayStateId::Speaking); }
  void ShowRecognizingState() override { showDisplayState(DisplayStateId::Recognizing); }
  // Shows `state` (acting only on a change); the File menu is enabled by the state shown.
  void showDisplayState(DisplayStateId state);
  DisplayStateId displayState() const { return shown_; }

 private:
  Form1& window_;
  DisplayStateId shown_ = DisplayStateId::Ready;
};

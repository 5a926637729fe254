// The speech controller: the state every command and the tick meet through, its variables, and the
// tick that moves it, owned by the main window. It sees the rest of the program only through its
// ports (controller_ports.h). setState() is the only writer of the state. UI thread only.
#pragma once

#include "controller/controller_ports.h"
#include "controller/controller_state.h"
#include "controller/render_job.h"

class SpeechController : public SpeechControllerState {
 public:
  explicit SpeechController(const SpeechControllerPorts& ports);

  State state() const { return state_; }

  // The Timer event of the speech timer: a tick, unless one is running (a render step or an
  // encoder wait dispatches events, and a timer falling due then waits for the next interval).
  void timerElapsed();
  // The tick, also called directly to have a request taken at once.
  void tick();
  // Stops speaking, listening or rendering at once, in a tick of its own.
  void stop();

  // Empties the line queue and the text waiting to be spoken.
  void clearLineQueue();

  // Asks for a render of `text`; the next regular tick starts it. Only an idle controller renders.
  void render(const QString& text, const RenderTarget& target, const RenderOptions& options);
  // Ends the render in progress at its next step, keeping what it has rendered.
  void abortRender();
  // The render in progress, or the last one.
  RenderJob& renderJob() { return render_; }
  const RenderJob& renderJob() const { return render_; }

 private:
  friend class RenderJob;
  // Tests start the controller in the state a case needs.
  friend struct SpeechControllerTestAccess;

  void setState(State next) { state_ = next; }

  bool takeRequestAlone();
  void takeSpeakRequest();
  void speakOrExecuteCurrentLine();
  int32_t carriedStartColumn(const QString& entry) const;
  void takeListenRequest();
  void watchKeywordWait();
  bool pollLineDone();
  void readClipboard();
  void animateIdleCharacter();

  SpeechControllerPorts ports_;
  RenderJob render_{*this, ports_};
  State state_ = State::Idle;
  int tickDepth_ = 0;
};

// What the recording panel is doing: recording (with the seconds shown and the phase of the
// blinking record symbol) or playing the recording back. The panel's handlers change it only
// through these calls; the speech tick learns of a finished playback through its companions port.
#pragma once

#include <cstdint>

class RecordingSession {
 public:
  bool recording() const { return recording_; }
  bool playingBack() const { return playingBack_; }
  // Seconds counted since the recording started.
  int32_t seconds() const { return seconds_; }

  void startRecording() {
    seconds_ = 0;
    recording_ = true;
  }
  // The recording ended, stopped or saved.
  void stopRecording() { recording_ = false; }

  // One second of the recording's timer: counts it and returns whether the bright record symbol
  // shows now. The first second of a recording always shows the bright one.
  bool countSecond() {
    blinkBright_ = !(blinkBright_ && seconds_ != 0);
    seconds_ += 1;
    return blinkBright_;
  }

  void startPlayback() { playingBack_ = true; }
  void endPlayback() { playingBack_ = false; }

 private:
  bool recording_ = false;
  bool playingBack_ = false;
  int32_t seconds_ = 0;
  bool blinkBright_ = false;
};

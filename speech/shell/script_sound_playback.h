// One of the script's sounds while a voice plays it: the PLAY sound on the main voice, or the
// PLAYOVER sound on the voice that plays under speech. It keeps the sound's stream and the
// temporary WAV decoded for it, and closes and removes them when the sound ends. The script's
// actions start and end it; the speech tick asks through its script port whether it plays.
#pragma once

#include <sapi/stream.h>
#include <sapi/voice.h>

#include <QString>
#include <memory>

#include "controller/script_sound.h"

class ScriptSoundPlayback {
 public:
  bool active() const { return active_; }
  // The sound's stream while it plays.
  const std::shared_ptr<sapi::SpFileStream>& stream() const { return stream_; }
  // The WAV decoded for the sound in the temporary folder; "" for a sound played from its own file.
  const QString& temporaryWav() const { return sound_.tempWav; }

  // Plays `stream`, opened on `sound`'s file, on `voice` without waiting; the sound's temporary WAV
  // goes when it ends.
  void start(sapi::SpVoice& voice, std::shared_ptr<sapi::SpFileStream> stream, ScriptSound sound);
  // Closes the stream and removes the temporary WAV.
  void end();

 private:
  bool active_ = false;
  std::shared_ptr<sapi::SpFileStream> stream_;
  ScriptSound sound_;
};

/*
 * Starts a script sound playing without waiting, and ends it by closing its stream and removing
 * its temporary WAV.
 */
#include "shell/script_sound_playback.h"

void ScriptSoundPlayback::start(sapi::SpVoice& voice, std::shared_ptr<sapi::SpFileStream> stream,
                                ScriptSound sound) {
  sound_ = std::move(sound);
  stream_ = std::move(stream);
  voice.SpeakStream(stream_, sapi::SVSFlagsAsync);
  active_ = true;
}

void ScriptSoundPlayback::end() {
  active_ = false;
  if (stream_) {
    stream_->Close();
    stream_.reset();
  }
  sound_.removeTemporary();
}

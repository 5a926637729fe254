#include "shell/script_sound_playback.h"

#include <QFile>

void ScriptSoundPlayback::start(sapi::SpVoice& voice, std::shared_ptr<sapi::SpFileStream> stream,
                                const QString& temporaryWav) {
  temporaryWav_ = temporaryWav;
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
  if (!temporaryWav_.isEmpty()) QFile::remove(temporaryWav_);
  temporaryWav_.clear();
}

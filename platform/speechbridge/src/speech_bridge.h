// The engine behind libMrmMS5in.so: one voice of the speech API per process, its settings, the
// wave-file redirection of the next job, and the voice's events sent as notices to the window
// given at initialisation. Runs on the thread that initialised it (the UI thread), where the
// voice's events arrive, so a notice's text stays valid while the window handles it.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "sapi/voice.h"
#include "speechbridge/mrm_bridge.h"

namespace mrm {

class SpeechBridge {
 public:
  explicit SpeechBridge(Window window);
  ~SpeechBridge();

  int32_t speak(const QString& text, bool synchronous, bool xmlTags, bool punctuate, int32_t* streamNo);
  int32_t speakFile(const QString& path, bool synchronous, bool xmlTags, bool punctuate, int32_t* streamNo);
  int32_t speakWave(const QString& path);
  int32_t changeVoice(const QString& tokenId);
  int32_t waitUntilDone(int32_t ms);
  int32_t setVolume(int32_t volume);
  int32_t setRate(int32_t rate);
  int32_t setPriority(int32_t priority);
  int32_t pause();
  int32_t resume();
  int32_t stop();
  int32_t skip(int32_t sentences);
  int32_t saveToWave(const QString& path);
  void resetSaveToWave();
  int32_t setSyncSpeakTimeout(int32_t ms);
  int32_t setOutputFormat(const QString& name);
  int32_t setDestination(const QString& tokenId);
  int32_t status() const;

 private:
  // Points the voice at the wave file for the job about to be queued; false when it cannot be
  // created. The job keeps the file when the voice goes back to the device right after queueing.
  int32_t bindWaveFile();
  void unbindWaveFile();
  void applyFormat();
  void connectNotices();
  void notice(uint32_t message, uint32_t wParam, intptr_t lParam);

  Window window_;
  std::unique_ptr<sapi::SpVoice> voice_;
  std::shared_ptr<sapi::SpBaseStream> device_;
  QString waveFile_;      // the file the next job speaks into; empty for the device
  int formatType_;        // the audio format type of the device and of wave files
  int32_t syncSpeakTimeout_ = 0;  // kept: devices are shared through the mixer, nobody waits for one
};

}  // namespace mrm

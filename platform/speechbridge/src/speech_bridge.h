// The engine behind libMrmMS5in.so: one voice of the speech API per process, its settings, the
// wave-file redirection of the next job, and the voice's events sent as notices to the window
// given at initialisation. Runs on the thread that initialised it (the UI thread), where the
// voice's events arrive, so a notice's text stays valid while the window handles it.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <map>
#include <memory>

#include "sapi/voice.h"
#include "speechbridge/mrm_bridge.h"

namespace mrm {

class WaveFileJob;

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
  // Points the voice at a new wave file job for the job about to be queued; kFileNotFound when
  // its temporary file cannot be made. The queued job keeps it when the voice goes back to the
  // device right after queueing (unbindWaveFile), which files it under the job's stream number.
  int32_t bindWaveFile();
  void unbindWaveFile(long streamNumber);
  // Puts the stream's wave file in place (or keeps the old one and notes the fault).
  void finishWaveFile(long streamNumber);
  void finishAllWaveFiles();
  // A job that could not be spoken (a voice the engine cannot set) or whose wave file could not be
  // written whole is reported once, by the next speak or wait.
  int32_t takeJobFault();
  void applyFormat();
  void connectNotices();
  void notice(uint32_t message, uint32_t wParam, intptr_t lParam);

  Window window_;
  std::unique_ptr<sapi::SpVoice> voice_;
  std::shared_ptr<sapi::SpBaseStream> device_;
  QString waveFile_;      // the file the next job speaks into; empty for the device
  std::shared_ptr<std::atomic<bool>> writeFault_ = std::make_shared<std::atomic<bool>>(false);
  long reportedFailedStream_ = 0;  // the voice's last failed job that was reported
  std::shared_ptr<WaveFileJob> boundJob_;                // between bindWaveFile and unbindWaveFile
  // Queued jobs' files by stream number, finished here on this thread (end event, synchronous
  // speak, wait, stop), never left to whichever thread lets go of the job last.
  std::map<long, std::shared_ptr<WaveFileJob>> waveJobs_;
  int formatType_;        // the audio format type of the device and of wave files
  int32_t syncSpeakTimeout_ = 0;  // kept: devices are shared through the mixer, nobody waits for one
};

}  // namespace mrm

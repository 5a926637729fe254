// The engine behind libMrmMS5in.so: a voice of the speech API for each caller (control), the
// engine settings every voice shares, the wave-file redirection of the next job, and the voices'
// events sent as notices to the window given at initialisation. Runs on the thread that
// initialised it (the UI thread), where the voices' events arrive, so a notice's text stays valid
// while the window handles it.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "sapi/voice.h"
#include "speechbridge/mrm_bridge.h"

namespace mrm {

class WaveFileJob;

class SpeechBridge {
 public:
  explicit SpeechBridge(Window window);
  ~SpeechBridge();

  // The bridge a forked child goes on with: this one's window and engine settings, none of its
  // voices and jobs. Those are the parent's: the child lets go of this bridge without destroying it.
  SpeechBridge* forChild() const;

  void setCaller(Window caller) { caller_ = caller; }
  void forgetCaller(Window caller);
  // Lets go of the voices of forgotten callers, unless a notice is being handled: a caller may be
  // forgotten inside its own voice's event. Called at the start of every entry point.
  void dropForgottenVoices();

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
  int32_t lastStream() const;

 private:
  // A caller's own voice: its pauses and stops leave the other callers' jobs alone.
  struct CallerVoice {
    std::unique_ptr<sapi::SpVoice> voice;
    std::shared_ptr<sapi::SpBaseStream> device;
    std::map<long, long> numbers;   // the voice's stream numbers of jobs not yet ended, to the bridge's
    long reportedFailedStream = 0;  // the voice's last job that could not be spoken and was reported
    long lastQueued = 0;            // the bridge's number of the caller's job queued last
    int pauses = 0;                 // Pause calls not yet resumed: each needs its Resume
    // Set by a wave file of this caller that could not be written whole.
    std::shared_ptr<std::atomic<bool>> writeFault = std::make_shared<std::atomic<bool>>(false);
  };
  // A queued job until its end notice.
  struct Job {
    Window caller;
    long voiceNumber;
    bool started = false;
    std::shared_ptr<WaveFileJob> file;  // while it is not finished; null for the device
  };

  // The caller's voice, made with the shared settings on first use.
  CallerVoice& callerVoice();
  CallerVoice* existingVoice(Window caller) const;
  void applySettings(CallerVoice& v) const;
  void applyFormat(CallerVoice& v) const;
  // Queues a job on the caller's voice (`queue` answers the voice's number, 0 when it failed) with
  // the wave file, when one is set; answers the bridge's stream number, 0 when nothing was queued.
  long queueJob(CallerVoice& v, const std::shared_ptr<WaveFileJob>& file, const std::function<long()>& queue);
  // A wave file job for the job about to be queued: null for the device, kFileNotFound in `code`
  // when its temporary file cannot be made.
  std::shared_ptr<WaveFileJob> makeWaveFile(const CallerVoice& v, int32_t& code) const;
  // Puts the wave files of the caller's ended jobs in place (or keeps the old files and notes the fault).
  void finishEndedFiles(Window caller);
  // Puts a job's wave file in its place when the job was spoken `whole`; otherwise, or when the
  // voice could not speak it, drops it and keeps the old file.
  void finishFile(const CallerVoice& v, Job& job, bool whole);
  // Ends the caller's jobs at once: a file of a job cut short never takes its file's place. With
  // `notify`, each job that had no end notice yet gets its start (if it never had one) and its end.
  void stopJobs(Window caller, bool notify);
  // A job of the caller that could not be spoken (a voice the engine cannot set) or whose wave file
  // could not be written whole is reported once, by the caller's next speak or wait; a speak that
  // reports it queues its own job all the same.
  int32_t takeJobFault();
  void connectNotices(CallerVoice& v);
  // The bridge's number of a voice's stream; 0 for one that has ended.
  static long numberOf(const CallerVoice& v, long voiceNumber);
  void started(long number);
  void ended(CallerVoice& v, long voiceNumber);
  void notice(uint32_t message, uint32_t wParam, intptr_t lParam);

  Window window_;
  Window caller_ = 0;
  std::map<Window, std::unique_ptr<CallerVoice>> voices_;
  std::vector<std::unique_ptr<CallerVoice>> forgotten_;  // stopped, until no notice is being handled
  int noticing_ = 0;                                     // notices being handled
  std::map<long, Job> jobs_;                             // by the bridge's stream number
  long lastNumber_ = 0;
  QString waveFile_;  // the file the next job speaks into; empty for the device
  // The engine settings, handed to each voice when it is made; unset ones stay the voice's own.
  std::optional<sapi::SpObjectToken> voiceToken_, outputToken_;
  std::optional<long> volume_, rate_, priority_;
  int formatType_;  // the audio format type of wave files, and of the device once set
  bool formatSet_ = false;
  int32_t syncSpeakTimeout_ = 0;  // kept: devices are shared through the mixer, nobody waits for one
};

}  // namespace mrm

// The thread on which one engine control synthesises its queued texts and plays them to the sound
// device or writes them into a WAV file. The owner's callbacks are called on this thread.
#pragma once

#include <audio/wav_file.h>
#include <sapi4/audio_sink.h>
#include <sapi4/engine_control.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "flite_synth.h"

namespace sapi4 {

struct SpeechJob {
  std::string text;
  SynthesisParams params;
  std::shared_ptr<audio::WavWriter> file;  // none: the sound device
};

class SpeechWorker {
 public:
  struct Callbacks {
    std::function<void(const VisualInfo&)> visual;
    std::function<void()> audioStop;  // the queue has been spoken to its end
  };

  SpeechWorker(AudioSinkFactory deviceSinks, Callbacks callbacks);
  ~SpeechWorker();

  // False when the worker has no thread to speak it on (the system gives none).
  bool enqueue(SpeechJob job);
  // Drops the queue and what is sounding; true when something was queued or sounding.
  bool stop();
  void pause();
  void resume();
  // Something is queued or sounding and the worker is not paused.
  bool speaking() const;

 private:
  void run();
  // False when the system gives no thread (mutex_ held, or in the constructor).
  bool startThread();
  bool play(const Synthesis& sound, const SpeechJob& job, uint64_t generation);
  bool waitWhilePaused(uint64_t generation);
  bool current(uint64_t generation) const { return generation == generation_ && !quit_; }
  void writeToDevice(const int16_t* samples, size_t count, int sampleRate);
  void closeDevice(bool drain);

  AudioSinkFactory deviceSinks_;
  Callbacks callbacks_;
  std::unique_ptr<AudioSink> device_;  // worker thread only
  int deviceRate_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<SpeechJob> queue_;
  bool active_ = false;
  bool paused_ = false;
  bool quit_ = false;
  uint64_t generation_ = 0;  // raised by stop(): work of an older generation is dropped
  std::thread thread_;
};

}  // namespace sapi4

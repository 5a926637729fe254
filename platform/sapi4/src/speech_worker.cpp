/*
 * Runs one thread that takes queued jobs in order, synthesises each one and feeds it in small
 * chunks to a WAV file or to a sound device made by the factory when first needed. A generation
 * counter raised by stop() marks work in progress as stale, so the thread drops it and aborts the
 * device. Pause holds the thread between chunks. AudioStop is called only after the last queued
 * job has played out with no stop in between.
 */
#include "speech_worker.h"

#include <algorithm>
#include <cstdint>

#include <core/thread_start.h>

namespace sapi4 {
namespace {

// Small pieces keep stop and pause prompt while the device plays.
constexpr int kChunkMs = 20;

}  // namespace

SpeechWorker::SpeechWorker(AudioSinkFactory deviceSinks, Callbacks callbacks)
    : deviceSinks_(std::move(deviceSinks)), callbacks_(std::move(callbacks)) {
  startThread();
}

bool SpeechWorker::startThread() {
  // On failure thread_ stays unjoinable, and enqueue tries again.
  if (auto started = core::startThread("older engine", [this] { run(); })) thread_ = std::move(*started);
  return thread_.joinable();
}

SpeechWorker::~SpeechWorker() {
  {
    std::lock_guard lock(mutex_);
    // Setting quit_ also makes current() false, which releases any wait inside play.
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool SpeechWorker::enqueue(SpeechJob job) {
  {
    std::lock_guard lock(mutex_);
    // Tried again: the system may have a thread to give by now.
    if (!thread_.joinable() && !startThread()) return false;
    queue_.push_back(std::move(job));
  }
  wake_.notify_all();
  return true;
}

bool SpeechWorker::stop() {
  bool wasSpeaking;
  {
    std::lock_guard lock(mutex_);
    wasSpeaking = active_ || !queue_.empty();
    queue_.clear();
    active_ = false;
    paused_ = false;
    // The new generation makes current() false for the job being played, so the thread gives it up
    // at its next chunk.
    ++generation_;
  }
  wake_.notify_all();
  return wasSpeaking;
}

void SpeechWorker::pause() {
  std::lock_guard lock(mutex_);
  paused_ = true;
}

void SpeechWorker::resume() {
  {
    std::lock_guard lock(mutex_);
    paused_ = false;
  }
  wake_.notify_all();
}

bool SpeechWorker::speaking() const {
  std::lock_guard lock(mutex_);
  // A paused worker with queued text reports not speaking.
  return (active_ || !queue_.empty()) && !paused_;
}

void SpeechWorker::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    // While paused the thread leaves jobs queued and sleeps.
    wake_.wait(lock, [this] { return quit_ || (!queue_.empty() && !paused_); });
    if (quit_) break;
    SpeechJob job = std::move(queue_.front());
    queue_.pop_front();
    active_ = true;
    // Captured under the lock before synthesis, so a stop() during synthesis is caught after play.
    const uint64_t generation = generation_;
    lock.unlock();

    const Synthesis sound = synthesize(job.text, job.params);
    const bool finished = play(sound, job, generation);
    lock.lock();
    // A job is stale when play stopped early or a stop() came after it ended; its device is then
    // aborted, not drained.
    const bool stale = !finished || !current(generation);
    const bool more = !queue_.empty();
    lock.unlock();
    if (stale) closeDevice(false);
    // At the end of the run the device plays out before the status drops.
    if (!stale && !more) closeDevice(true);
    lock.lock();
    // The callback runs only when this job is still current and nothing more is queued; text
    // enqueued during the drain loops back without it. The lock is released around the callback.
    if (stale || !current(generation) || !queue_.empty()) continue;
    active_ = false;
    lock.unlock();
    if (callbacks_.audioStop) callbacks_.audioStop();
    lock.lock();
  }
  lock.unlock();
  closeDevice(false);
}

bool SpeechWorker::play(const Synthesis& sound, const SpeechJob& job, uint64_t generation) {
  if (sound.sampleRate <= 0) return true;
  // At 16000 Hz a chunk is 320 samples; it is never less than 1.
  const size_t chunk = std::max<size_t>(1, static_cast<size_t>(sound.sampleRate) * kChunkMs / 1000);
  size_t nextVisual = 0;
  const auto raiseVisualsBefore = [&](size_t end) {
    // Visuals that start before the chunk's end are raised before the chunk is written, so a shape
    // leads its sound by at most one chunk.
    for (; nextVisual < sound.visuals.size() && sound.visuals[nextVisual].sample < end; ++nextVisual) {
      if (callbacks_.visual) callbacks_.visual(sound.visuals[nextVisual].visual);
    }
  };
  for (size_t at = 0; at < sound.samples.size(); at += chunk) {
    if (!waitWhilePaused(generation)) return false;
    const size_t end = std::min(sound.samples.size(), at + chunk);
    raiseVisualsBefore(end);
    if (job.file) {
      // A file keeps the rate it was made with: a voice of another rate is not written into it.
      if (job.file->format().sampleRate == sound.sampleRate)
        job.file->write({reinterpret_cast<const uint8_t*>(&sound.samples[at]), (end - at) * sizeof(int16_t)});
    } else {
      writeToDevice(&sound.samples[at], end - at, sound.sampleRate);
    }
  }
  if (!waitWhilePaused(generation)) return false;
  // SIZE_MAX raises any visuals placed after the last sample.
  raiseVisualsBefore(SIZE_MAX);
  return true;
}

bool SpeechWorker::waitWhilePaused(uint64_t generation) {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [&] { return !paused_ || !current(generation); });
  return current(generation);
}

void SpeechWorker::writeToDevice(const int16_t* samples, size_t count, int sampleRate) {
  // A new rate closes the device, letting it play out, and opens a fresh one.
  if (device_ && deviceRate_ != sampleRate) closeDevice(true);
  if (!device_ && deviceSinks_) {
    device_ = deviceSinks_();
    // When opening fails the device is dropped, and the next chunk asks the factory again.
    if (device_ && !device_->open(sampleRate)) device_.reset();
    deviceRate_ = sampleRate;
  }
  if (device_) device_->write(samples, count);
}

void SpeechWorker::closeDevice(bool drain) {
  if (!device_) return;
  // Draining waits until everything written has played; aborting discards it.
  if (drain) {
    device_->drain();
  } else {
    device_->abort();
  }
  device_->close();
  device_.reset();
}

}  // namespace sapi4

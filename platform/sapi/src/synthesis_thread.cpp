/*
 * Runs all synthesis on one long-lived worker thread and picks the engine backend that serves it.
 * run() queues a job and blocks the caller until the worker has finished it. The engine kind is
 * fixed on first query, from selectEngine() or else the SAPI_ENGINE variable. Each kind's engine
 * is created on first use and then kept.
 */
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "engine_backend.h"

namespace sapi {
namespace {

// espeak-ng keeps global state and is not re-entrant, so every voice hands its synthesis to this
// one thread, which lives until the process ends.
class SynthesisThread {
 public:
  static SynthesisThread& instance() {
    static SynthesisThread* thread = new SynthesisThread;  // never destroyed: voices may outlive statics
    return *thread;
  }

  void run(const std::function<void()>& job) {
    // A job that runs another job would wait on itself, so on the worker the job runs inline.
    if (std::this_thread::get_id() == thread_.get_id()) {
      job();
      return;
    }
    bool done = false;
    std::unique_lock lock(mutex_);
    // The job and done are captured by reference; this holds only because the caller stays blocked
    // below until done is set.
    jobs_.push_back([&] {
      job();
      std::lock_guard l(mutex_);
      done = true;
      doneCv_.notify_all();
    });
    cv_.notify_one();
    // Waiting releases mutex_, letting the worker take the job and later set done under it.
    doneCv_.wait(lock, [&] { return done; });
  }

 private:
  SynthesisThread() {
    thread_ = std::thread([this] { loop(); });
    thread_.detach();
  }
  void loop() {
    std::unique_lock lock(mutex_);
    while (true) {
      cv_.wait(lock, [&] { return !jobs_.empty(); });
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      // The lock is dropped while a job runs so other callers can queue, and so the wrapper's own
      // lock on mutex_ can be taken.
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_, doneCv_;
  std::deque<std::function<void()>> jobs_;
  std::thread thread_;
};

std::mutex& engineMutex() {
  static std::mutex m;
  return m;
}
std::optional<EngineKind>& chosenKind() {
  static std::optional<EngineKind> kind;
  return kind;
}

}  // namespace

void selectEngine(EngineKind kind) {
  std::lock_guard lock(engineMutex());
  chosenKind() = kind;
}

EngineKind selectedEngine() {
  std::lock_guard lock(engineMutex());
  if (!chosenKind()) {
    const char* env = std::getenv("SAPI_ENGINE");
    // Any value other than "fake", or none, selects espeak-ng. The choice is cached, so later
    // changes to the variable go unseen.
    chosenKind() = env && std::string_view(env) == "fake" ? EngineKind::Fake : EngineKind::EspeakNg;
  }
  return *chosenKind();
}

QString activeEngineName() {
  return selectedEngine() == EngineKind::Fake ? "fake" : "espeak-ng";
}

Engine& activeEngine() {
  static std::unique_ptr<Engine> espeak, fake;
  // selectedEngine takes engineMutex itself, so it is called before the lock here.
  EngineKind kind = selectedEngine();
  std::lock_guard lock(engineMutex());
  auto& slot = kind == EngineKind::Fake ? fake : espeak;
  // Switching kinds keeps the other engine alive for a later switch back.
  if (!slot) slot = kind == EngineKind::Fake ? makeFakeEngine() : makeEspeakEngine();
  return *slot;
}

void runOnSynthesisThread(const std::function<void()>& job) {
  SynthesisThread::instance().run(job);
}

}  // namespace sapi

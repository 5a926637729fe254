// One synthesis worker process as its parent sees it: started beside this library with nothing but
// its end of a socket pair, sent a request at a time, its frames handed to the request's sink. A
// worker that ends, sends what it should not, is not ready within a few seconds of its start, stays
// silent beyond a generous bound or takes longer than a bound for its request's whole length is
// broken: its request failed, and the process is killed and never asked again. Requests to one
// worker run one after the other; each waits for its own worker only. A request its caller gives up
// (SynthesisSink::cancelled) ends within a second: one still waiting for its turn leaves the queue,
// and a worker that does not acknowledge its stop promptly is killed.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "engine_backend.h"
#include "engine_frames.h"

namespace sapi {

// Which program a worker runs and how long its requests may take. Every caller uses the defaults;
// the pool's tests give a stand-in program and short bounds.
struct WorkerSetup {
  using Duration = std::chrono::steady_clock::duration;
  std::filesystem::path program;  // empty: engine_worker beside this library
  // A worker starts (espeak-ng's data read, its voices listed) in tens of milliseconds, a few
  // hundred on a sanitized build or a loaded machine: one not ready this long after its start has
  // hung, and whoever waits for it (a host's GUI thread creating its control) waits no longer.
  Duration ready = std::chrono::seconds(5);
  // A worker busy speaking sends sound many times a second: one this long silent has hung.
  Duration silence = std::chrono::seconds(30);
  // A request's whole length: espeak-ng speaks thousands of characters a second, so a worker that
  // takes this long (a minute and 20 ms per byte of the request) keeps sending without getting on.
  Duration wholeBase = std::chrono::seconds(60);
  Duration wholePerByte = std::chrono::milliseconds(20);
  // A worker looks for a stop at every piece of sound it makes, many times a second.
  Duration stop = std::chrono::milliseconds(500);
};

// What a worker tells of its engine at its start, before any request.
struct EngineDescription {
  int sampleRate = 0;          // 0: the engine cannot start here (its data is missing)
  EspeakVoiceCatalog catalog;  // the engine's voices and variants; empty when it cannot start
};

// Takes the deferred `lock`, looking now and then whether the sink (if any) gave its request up:
// false, the lock not taken, when it did.
bool lockUnlessGivenUp(std::unique_lock<std::timed_mutex>& lock, const SynthesisSink* sink);

class EngineWorkerProcess {
 public:
  // The setup's worker program; nothing when it could not be started.
  static std::unique_ptr<EngineWorkerProcess> start(const WorkerSetup& setup = {});
  // The worker program is not there to start (as against one that could not be started this time).
  static bool programMissing();
  ~EngineWorkerProcess();
  EngineWorkerProcess(const EngineWorkerProcess&) = delete;
  EngineWorkerProcess& operator=(const EngineWorkerProcess&) = delete;

  // Runs the order in the worker (on the calling thread, after any other thread's request to this
  // worker) and hands what comes back to the sink. A sink that answers false stops the worker's
  // synthesis; the request then counts as spoken. `next`, when given, is the order likely to come
  // after this one: the worker speaks it meanwhile. `lostToAnotherOrder` is set when the worker was
  // gone before it said anything of the request, while it was speaking another order ahead: that
  // order's text, not the request's, may have broken it; also when another request broke the
  // worker before this one was sent.
  SynthesisResult synthesize(const SpeakOrder& order, SynthesisSink& sink, const SpeakOrder* next,
                             bool& lostToAnotherOrder);
  // Waits (after any other thread's request to this worker) for what the worker tells of its engine
  // at its start, within its start bound; nothing when it broke before it told, or when the sink
  // (if any) gave its request up first (the worker is then broken).
  std::optional<EngineDescription> describe(const SynthesisSink* sink = nullptr);
  // Takes what the worker told of its start so far, without waiting: true once it is ready; false
  // while it may still get ready, and when it broke (as a worker past its start bound does).
  // Nobody else may be using the worker.
  bool readyYet();
  // The end of its start bound.
  std::chrono::steady_clock::time_point readyBy() const { return readyBy_; }
  // Any thread.
  bool broken() const { return broken_; }
  // It broke before it was ready: it ended, hung or sent something else than its start (as against
  // a request given up while it started).
  bool failedToStart() const { return failedToStart_; }
  // The process has not ended (killed while idle, by the OOM killer or a user); it is not reaped.
  bool alive() const;
  pid_t pid() const { return pid_; }

 private:
  using Clock = std::chrono::steady_clock;
  // What a request may still wait for its worker.
  struct Bounds {
    Clock::time_point heard;      // the last frame of the request (when it was sent, before any)
    Clock::time_point wholeEnds;  // its whole length: whatever the worker sends, past this it hung
    std::optional<Clock::time_point> stopEnds;  // a stop sent must be acknowledged by then
    Clock::duration silence;
    bool passed(Clock::time_point now) const;
  };

  EngineWorkerProcess(pid_t pid, int socket, const WorkerSetup& setup);
  // The next frame if one comes within `slice`; nothing when none came (the worker stays whole), or
  // when the worker ended or broke the protocol (then broken). Its payload is valid until the next
  // receive.
  std::optional<FrameView> receive(Clock::duration slice);
  // Waits for the worker's start frames (or, without `wait`, takes those already come); false (and
  // broken) when it broke, or when the sink (if any) gave the request up first; false while it may
  // still get ready when it does not wait.
  bool awaitReady(const SynthesisSink* sink, bool wait = true);
  // Ready with the engine's rate, then the voice list; anything else breaks the worker, and so does
  // a rate of 0, which still describes the engine.
  void takeStartFrame(const FrameView& frame);
  // Both start frames came, with a rate the engine can speak at.
  bool ready() const { return description_ && description_->sampleRate > 0; }
  SynthesisResult fail();
  // The request's frames to the sink until its end; frames of another request are dropped.
  SynthesisResult relay(uint32_t request, SynthesisSink& sink, Bounds& bounds, bool& answered);
  // Asks the worker to end the request early; false when it cannot be told.
  bool sendStop(uint32_t request, Bounds& bounds);

  pid_t pid_;
  int socket_;
  const WorkerSetup setup_;
  const Clock::time_point readyBy_;
  std::timed_mutex turn_;  // held by the request being answered; what follows is the holder's
  FrameReader reader_;
  std::optional<int> rate_;                       // from Ready
  std::optional<EngineDescription> description_;  // from Ready and the voice list
  std::atomic<bool> broken_ = false;
  std::atomic<bool> failedToStart_ = false;
  uint32_t lastRequest_ = 0;        // the number of the last request (or order ahead) sent
  std::vector<uint8_t> aheadSent_;  // the payload of the last order sent ahead, until it is asked for
  uint32_t aheadRequest_ = 0;       // its number, which its request repeats
  std::vector<int16_t> samples_;    // room for the sound of the frame being handed on (the turn's holder)
};

}  // namespace sapi

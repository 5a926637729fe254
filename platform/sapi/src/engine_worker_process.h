// One synthesis worker process as its parent sees it: started beside this library with nothing but
// its end of a socket pair, sent a request at a time, its frames handed to the request's sink. A
// worker that ends, sends what it should not or stays silent beyond a generous bound is broken: its
// request failed, and the process is killed and never asked again. Requests to one worker run one
// after the other; each waits for its own worker only.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "engine_backend.h"
#include "engine_frames.h"

namespace sapi {

class EngineWorkerProcess {
 public:
  // The worker program next to this library; nothing when it could not be started.
  static std::unique_ptr<EngineWorkerProcess> start();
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
  // order's text, not the request's, may have broken it.
  SynthesisResult synthesize(const SpeakOrder& order, SynthesisSink& sink, const SpeakOrder* next,
                             bool& lostToAnotherOrder);
  // Any thread.
  bool broken() const { return broken_; }
  pid_t pid() const { return pid_; }

 private:
  EngineWorkerProcess(pid_t pid, int socket);
  // The next frame; nothing (and broken) when the worker ended, broke the protocol or kept silent.
  std::optional<Frame> receive();
  bool awaitReady();
  SynthesisResult fail();
  // The request's frames to the sink until its end; frames of another request are dropped.
  SynthesisResult relay(uint32_t request, SynthesisSink& sink, bool& answered);

  pid_t pid_;
  int socket_;
  std::mutex turn_;  // held by the request being answered; what follows is the holder's
  FrameReader reader_;
  bool ready_ = false;
  std::atomic<bool> broken_ = false;
  uint32_t lastRequest_ = 0;        // the number of the last request (or order ahead) sent
  std::vector<uint8_t> aheadSent_;  // the payload of the last order sent ahead, until it is asked for
  uint32_t aheadRequest_ = 0;       // its number, which its request repeats
};

}  // namespace sapi

// One synthesis worker process as its parent sees it: started beside this library with nothing but
// its end of a socket pair, sent a request at a time, its frames handed to the request's sink. A
// worker that ends, sends what it should not or stays silent beyond a generous bound is broken: its
// request failed, and the process is killed and never asked again.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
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

  // Runs the order in the worker (on the calling thread) and hands what comes back to the sink.
  // A sink that answers false stops the worker's synthesis; the request then counts as spoken.
  // `next`, when given, is the order likely to come after this one: the worker speaks it meanwhile.
  SynthesisResult synthesize(const SpeakOrder& order, SynthesisSink& sink, const SpeakOrder* next = nullptr);
  bool broken() const { return broken_; }
  // The worker was gone before it said anything of the last request, while it was speaking another
  // order ahead: that order's text, not the request's, may have broken it.
  bool lostToAnotherOrder() const { return lostToAnotherOrder_; }

 private:
  EngineWorkerProcess(pid_t pid, int socket);
  // The next frame; nothing (and broken) when the worker ended, broke the protocol or kept silent.
  std::optional<Frame> receive();
  bool awaitReady();
  SynthesisResult fail();

  pid_t pid_;
  int socket_;
  FrameReader reader_;
  bool ready_ = false;
  bool broken_ = false;
  std::vector<uint8_t> aheadSent_;  // the payload of the last order sent ahead, until it is asked for
  bool lostToAnotherOrder_ = false;
};

}  // namespace sapi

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
  ~EngineWorkerProcess();
  EngineWorkerProcess(const EngineWorkerProcess&) = delete;
  EngineWorkerProcess& operator=(const EngineWorkerProcess&) = delete;

  // Runs the order in the worker (on the calling thread) and hands what comes back to the sink.
  // A sink that answers false stops the worker's synthesis; the request then counts as spoken.
  SynthesisResult synthesize(const SpeakOrder& order, SynthesisSink& sink);
  bool broken() const { return broken_; }

 private:
  EngineWorkerProcess(pid_t pid, int socket);
  bool send(const std::vector<uint8_t>& bytes);
  // The next frame; nothing (and broken) when the worker ended, broke the protocol or kept silent.
  std::optional<Frame> receive();
  bool awaitReady();
  SynthesisResult fail();

  pid_t pid_;
  int socket_;
  FrameReader reader_;
  bool ready_ = false;
  bool broken_ = false;
};

}  // namespace sapi

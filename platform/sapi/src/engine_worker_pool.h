// The synthesis workers of this process: one per engine voice in use, started when the voice first
// speaks and kept warm for its next request. A worker lost while it spoke ahead an order that was
// not asked for is the guess's failure, not the request's: the request goes to a new worker. One worker is
// started with the pool, before any voice is known, so the first request finds the engine already loaded. A
// worker that broke is let go of; the voice's next request starts a new one.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine_worker_process.h"

namespace sapi {

class EngineWorkerPool {
 public:
  EngineWorkerPool();
  // Any thread; requests of one voice run one after the other. `next` is the order likely to come
  // after this one (nothing when none is known): the voice's worker speaks it meanwhile.
  SynthesisResult synthesize(const SpeakOrder& order, SynthesisSink& sink, const SpeakOrder* next = nullptr);
  // Ends every worker (killed and reaped), the spare too; a later request starts a new one. Only
  // while no request runs.
  void endAll();

 private:
  SynthesisResult synthesizeOnce(const SpeakOrder& order, SynthesisSink& sink, const SpeakOrder* next,
                                 bool& lostToAnotherOrder);
  // The worker of a voice, started (or taken from the spare) when it has none.
  std::shared_ptr<EngineWorkerProcess> workerFor(const std::string& voice);

  std::mutex mutex_;
  std::unique_ptr<EngineWorkerProcess> spare_;
  std::map<std::string, std::shared_ptr<EngineWorkerProcess>> workers_;
};

}  // namespace sapi

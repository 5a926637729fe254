#include "engine_worker_pool.h"

namespace sapi {

EngineWorkerPool::EngineWorkerPool() : spare_(EngineWorkerProcess::start()) {}

std::shared_ptr<EngineWorkerProcess> EngineWorkerPool::workerFor(const std::string& voice) {
  std::lock_guard lock(mutex_);
  auto& worker = workers_[voice];
  if (worker && worker->broken()) worker.reset();
  if (!worker) worker = spare_ ? std::move(spare_) : EngineWorkerProcess::start();
  return worker;
}

void EngineWorkerPool::endAll() {
  std::lock_guard lock(mutex_);
  workers_.clear();
  spare_.reset();
}

SynthesisResult EngineWorkerPool::synthesize(const SpeakOrder& order, SynthesisSink& sink,
                                             const SpeakOrder* next) {
  bool lostToAnotherOrder = false;
  const SynthesisResult result = synthesizeOnce(order, sink, next, lostToAnotherOrder);
  if (!lostToAnotherOrder) return result;
  return synthesizeOnce(order, sink, next, lostToAnotherOrder);
}

SynthesisResult EngineWorkerPool::synthesizeOnce(const SpeakOrder& order, SynthesisSink& sink,
                                                 const SpeakOrder* next, bool& lostToAnotherOrder) {
  const auto worker = workerFor(order.engineVoice);
  if (!worker) return SynthesisResult::Failed;
  const SynthesisResult result = worker->synthesize(order, sink, next);
  lostToAnotherOrder = worker->lostToAnotherOrder();
  if (worker->broken()) {
    // The broken process goes now (killed and reaped), not at the voice's next request.
    std::lock_guard lock(mutex_);
    auto found = workers_.find(order.engineVoice);
    if (found != workers_.end() && found->second == worker) workers_.erase(found);
  }
  return result;
}

}  // namespace sapi

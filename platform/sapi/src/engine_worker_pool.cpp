#include "engine_worker_pool.h"

#include <cstdlib>

#include "core/thread_start.h"

namespace sapi {
namespace {

constexpr double kDefaultIdleSeconds = 60;

std::chrono::steady_clock::duration idleLimitSetting() {
  const char* text = std::getenv("SAPI_WORKER_IDLE_SECONDS");
  char* end = nullptr;
  const double seconds = text && *text ? std::strtod(text, &end) : kDefaultIdleSeconds;
  const bool valid = !end || (*end == '\0' && seconds > 0 && seconds < 1e6);
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(valid ? seconds : kDefaultIdleSeconds));
}

}  // namespace

EngineWorkerPool::EngineWorkerPool(std::optional<Clock::duration> idleLimit, WorkerSetup setup)
    : idleLimit_(idleLimit.value_or(idleLimitSetting())),
      setup_(std::move(setup)),
      spare_(EngineWorkerProcess::start(setup_)),
      spareSince_(Clock::now()) {
  std::lock_guard lock(mutex_);
  startRetirer();
}

EngineWorkerPool::~EngineWorkerPool() {
  endAll();
}

void EngineWorkerPool::startRetirer() {
  if (retirer_.joinable() || end_) return;
  // Without a thread to give, idle workers stay until a later start succeeds: no speech is lost.
  if (auto started = core::startThread("engine retirer", [this] { retireIdle(); }))
    retirer_ = std::move(*started);
}

void EngineWorkerPool::endAll() {
  std::thread retirer;
  {
    std::lock_guard lock(mutex_);
    workers_.clear();
    spare_.reset();
    startsFailing_ = false;  // the next request starts afresh
    end_ = true;
    retirer = std::move(retirer_);
  }
  ending_.notify_all();
  if (retirer.joinable()) retirer.join();
  std::lock_guard lock(mutex_);
  end_ = false;
}

void EngineWorkerPool::hold(bool held) {
  std::lock_guard lock(mutex_);
  holds_ += held ? 1 : -1;
  if (holds_ > 0) return;
  holds_ = 0;
  const Clock::time_point now = Clock::now();
  for (auto& [voice, kept] : workers_) kept.idleSince = now;
}

std::shared_ptr<EngineWorkerProcess> EngineWorkerPool::take(const std::string& voice, bool mayStartAfresh) {
  std::lock_guard lock(mutex_);
  startRetirer();
  Kept& kept = workers_[voice];
  // A worker that ended while idle (a user's kill) would fail the request: a new one takes its place.
  if (kept.worker && (kept.worker->broken() || (kept.requests == 0 && !kept.worker->alive())))
    kept.worker.reset();
  if (spare_ && !spare_->alive()) spare_.reset();
  // A text that goes on from the voice's last call cannot go on in a new worker's engine.
  if (!kept.worker && !mayStartAfresh) {
    if (kept.requests == 0) workers_.erase(voice);
    return nullptr;
  }
  if (!kept.worker)
    kept.worker = startsFailing_ ? readySpare()
                  : spare_       ? std::move(spare_)
                                 : EngineWorkerProcess::start(setup_);
  if (!kept.worker) {
    if (kept.requests == 0) workers_.erase(voice);
    return nullptr;
  }
  ++kept.requests;
  return kept.worker;
}

void EngineWorkerPool::done(const std::string& voice, const std::shared_ptr<EngineWorkerProcess>& worker) {
  std::shared_ptr<EngineWorkerProcess> gone;  // ended (killed and reaped) after the lock
  std::lock_guard lock(mutex_);
  noteStart(*worker);
  auto found = workers_.find(voice);
  if (found == workers_.end()) return;
  Kept& kept = found->second;
  --kept.requests;  // also when a newer worker took the broken one's place meanwhile
  kept.idleSince = Clock::now();
  // A broken process goes now, not at the voice's next request.
  if (kept.worker == worker && worker->broken()) gone = std::exchange(kept.worker, nullptr);
  if (!kept.worker && kept.requests == 0) workers_.erase(found);
}

void EngineWorkerPool::startSpare() {
  spare_ = EngineWorkerProcess::start(setup_);
  spareSince_ = Clock::now();
}

std::unique_ptr<EngineWorkerProcess> EngineWorkerPool::readySpare() {
  if (spare_ && spare_->readyYet()) {
    startsFailing_ = false;
    return std::move(spare_);
  }
  if (!spare_ || spare_->broken()) startSpare();
  return nullptr;
}

void EngineWorkerPool::noteStart(const EngineWorkerProcess& worker) {
  if (!worker.failedToStart()) return;
  startsFailing_ = true;
  if (!spare_) startSpare();
}

SynthesisResult EngineWorkerPool::noWorker() {
  return EngineWorkerProcess::programMissing() ? SynthesisResult::WorkerMissing : SynthesisResult::Failed;
}

std::shared_ptr<const EngineDescription> EngineWorkerPool::description(const SynthesisSink* sink) {
  // Every request asks: once told, the description is had without the asking lock.
  if (auto told = descriptionSoFar()) return told;
  // Another thread may be waiting for a worker that hangs at its start: a stop ends this wait too.
  std::unique_lock asking(describing_, std::defer_lock);
  if (!lockUnlessGivenUp(asking, sink)) return nullptr;
  std::unique_ptr<EngineWorkerProcess> worker;
  {
    std::lock_guard lock(mutex_);
    if (description_) return description_;
    if (startsFailing_) {
      worker = readySpare();
      if (!worker) return nullptr;
    } else if (spare_ && spare_->alive()) {
      worker = std::move(spare_);
    }
  }
  if (!worker) worker = EngineWorkerProcess::start(setup_);
  if (!worker) return nullptr;
  std::optional<EngineDescription> told = worker->describe(sink);
  std::lock_guard lock(mutex_);
  noteStart(*worker);
  if (told && !description_) description_ = std::make_shared<const EngineDescription>(std::move(*told));
  // The worker asked is the spare again, ready for the first request.
  if (!worker->broken() && !spare_) {
    spare_ = std::move(worker);
    spareSince_ = Clock::now();
  }
  return description_;
}

std::shared_ptr<const EngineDescription> EngineWorkerPool::descriptionSoFar() const {
  std::lock_guard lock(mutex_);
  return description_;
}

std::vector<pid_t> EngineWorkerPool::workerProcesses() {
  std::lock_guard lock(mutex_);
  std::vector<pid_t> pids;
  if (spare_) pids.push_back(spare_->pid());
  for (const auto& [voice, kept] : workers_)
    if (kept.worker) pids.push_back(kept.worker->pid());
  return pids;
}

SynthesisResult EngineWorkerPool::synthesize(const SpeakOrder& order, SynthesisSink& sink,
                                             const SpeakOrder* next, bool mayStartAfresh) {
  bool lostToAnotherOrder = false;
  const SynthesisResult result = synthesizeOnce(order, sink, next, mayStartAfresh, lostToAnotherOrder);
  if (!lostToAnotherOrder || !mayStartAfresh) return result;
  return synthesizeOnce(order, sink, next, mayStartAfresh, lostToAnotherOrder);
}

SynthesisResult EngineWorkerPool::synthesizeOnce(const SpeakOrder& order, SynthesisSink& sink,
                                                 const SpeakOrder* next, bool mayStartAfresh,
                                                 bool& lostToAnotherOrder) {
  lostToAnotherOrder = false;
  const auto worker = take(order.engineVoice, mayStartAfresh);
  if (!worker) return noWorker();
  const SynthesisResult result = worker->synthesize(order, sink, next, lostToAnotherOrder);
  done(order.engineVoice, worker);
  return result;
}

void EngineWorkerPool::retireIdle() {
  std::unique_lock lock(mutex_);
  while (!end_) {
    const Clock::time_point now = Clock::now();
    Clock::time_point nextLook = now + idleLimit_;
    std::vector<std::shared_ptr<EngineWorkerProcess>> retired;
    const auto idleFor = [&](Clock::time_point since) {
      if (now - since >= idleLimit_) return true;
      nextLook = std::min(nextLook, since + idleLimit_);
      return false;
    };
    // A spare that is not ready within its start bound has hung: it is ended then, not at the idle limit.
    if (spare_ && !spare_->readyYet()) {
      if (spare_->broken())
        retired.emplace_back(std::move(spare_));
      else
        nextLook = std::min(nextLook, spare_->readyBy());
    }
    if (spare_ && idleFor(spareSince_)) retired.emplace_back(std::move(spare_));
    for (auto it = workers_.begin(); it != workers_.end();) {
      Kept& kept = it->second;
      if (holds_ == 0 && kept.requests == 0 && idleFor(kept.idleSince)) {
        retired.push_back(std::move(kept.worker));
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
    // Ending a worker waits for it to be reaped: not while a request waits for the lock.
    lock.unlock();
    retired.clear();
    lock.lock();
    ending_.wait_until(lock, nextLook, [&] { return end_; });
  }
}

}  // namespace sapi

// The synthesis workers of this process: one per engine voice in use, started when the voice first
// speaks and kept warm for its next request. A worker lost while it spoke ahead an order that was
// not asked for is the guess's failure, not the request's: the request goes to a new worker, as does
// one that waited for a worker another request broke, unless it goes on with a text that worker's engine
// began: a new engine would not go on where the old one was, so it fails. One worker is
// started with the pool, before any voice is known, so the first request finds the engine already loaded. A
// worker that broke is let go of; the voice's next request starts a new one. A worker idle for the
// idle limit ($SAPI_WORKER_IDLE_SECONDS, a minute by default) is ended too, so the memory held
// follows the voices in use; its voice's next request starts it again. While the pool is held (a
// render or a voice's stream is open) no worker is retired, however long the process was stopped:
// a new worker's engine would start from a fresh state and the same text would sound different.
// What the first worker tells of its engine (its rate and voices) is kept for the process: the
// library itself never loads the engine. A worker that ends or hangs before it is ready fails its
// request after its start bound, and from then on a request that needs a new worker fails at once
// rather than wait for one: a spare is started in its place, and taken by the first request that
// finds it ready.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine_worker_process.h"

namespace sapi {

class EngineWorkerPool {
 public:
  using Clock = std::chrono::steady_clock;
  // The idle limit: the setting's, unless one is given. Its workers are started as `setup` says.
  explicit EngineWorkerPool(std::optional<Clock::duration> idleLimit = std::nullopt, WorkerSetup setup = {});
  ~EngineWorkerPool();
  // Any thread; requests of one voice run one after the other, those of different voices at once.
  // `next` is the order likely to come after this one (nothing when none is known): the voice's
  // worker speaks it meanwhile. An order lost with a worker another order broke goes to a new worker
  // when `mayStartAfresh`, and fails otherwise.
  SynthesisResult synthesize(const SpeakOrder& order, SynthesisSink& sink, const SpeakOrder* next = nullptr,
                             bool mayStartAfresh = true);
  // What a worker told of its engine, the first to tell it, kept for the process. Until one has, the
  // spare (or a new worker) is asked and waited for, within its start bound; nothing when it could
  // not tell (its program is missing, or it died or hung first), when the sink (if any) gave its
  // request up meanwhile, and at once while workers fail to start. Any thread.
  std::shared_ptr<const EngineDescription> description(const SynthesisSink* sink = nullptr);
  // The description a worker told so far, without asking one.
  std::shared_ptr<const EngineDescription> descriptionSoFar() const;
  // Why a request finds no worker: its program is missing, or it could not be started this time.
  static SynthesisResult noWorker();
  // The processes of the workers held now, the spare's included.
  std::vector<pid_t> workerProcesses();
  // Ends every worker (killed and reaped), the spare too, and the retiring thread, so no code of the
  // pool runs until the next request, which starts them again. Only while no request runs.
  void endAll();
  // Counted holds, any thread: while one is held no worker is retired; a worker's idle time counts
  // from the last release.
  void hold(bool held);

 private:
  // A voice's worker, the voice's requests under way and when the last of them ended.
  struct Kept {
    std::shared_ptr<EngineWorkerProcess> worker;
    int requests = 0;
    Clock::time_point idleSince;
  };

  SynthesisResult synthesizeOnce(const SpeakOrder& order, SynthesisSink& sink, const SpeakOrder* next,
                                 bool mayStartAfresh, bool& lostToAnotherOrder);
  // The worker of a voice, started (or taken from the spare) when it has none and `mayStartAfresh`;
  // counted as in use until done() is called for it.
  std::shared_ptr<EngineWorkerProcess> take(const std::string& voice, bool mayStartAfresh);
  void done(const std::string& voice, const std::shared_ptr<EngineWorkerProcess>& worker);
  // The retiring thread: ends the workers idle for the limit until the pool ends them all. Started
  // with the pool and again by the first request after endAll(); with the lock held.
  void startRetirer();
  void retireIdle();
  // While workers fail to start: the spare when it is ready now, else nothing, a new spare started
  // in place of one that broke. With the lock held.
  std::unique_ptr<EngineWorkerProcess> readySpare();
  // Takes note of a worker asked to get ready: one that failed to start has a spare started to try
  // again. With the lock held.
  void noteStart(const EngineWorkerProcess& worker);
  void startSpare();

  std::timed_mutex describing_;  // one thread asks a worker for the description at a time
  mutable std::mutex mutex_;
  std::condition_variable ending_;
  bool end_ = false;
  const Clock::duration idleLimit_;
  const WorkerSetup setup_;
  std::unique_ptr<EngineWorkerProcess> spare_;
  Clock::time_point spareSince_;
  // The last worker started failed to start, and none has been ready since.
  bool startsFailing_ = false;
  std::map<std::string, Kept> workers_;
  int holds_ = 0;
  std::shared_ptr<const EngineDescription> description_;
  std::thread retirer_;
};

}  // namespace sapi

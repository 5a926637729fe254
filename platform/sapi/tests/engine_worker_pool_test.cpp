// The workers of a pool with a short idle limit: an idle worker is ended, its process reaped, and
// the voice's next request starts a new one that speaks as the first did; a held pool keeps its
// workers however long they are idle. A worker that ended while idle is replaced; a request given up
// ends whatever its worker does, and leaves the queue for a worker another request holds. A worker
// that trickles (its own sound, a byte at a time, or frames of no request waited for) is cut off by
// a stop, by the request's whole-length bound or by the silence bound, and the next request speaks.
// A worker that does not get ready is ended at its start bound, and while workers fail to start a
// request that needs a new one fails at once, until the spare started to try again is ready.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "child_processes.h"
#include "engine_backend.h"
#include "engine_worker_pool.h"
#include "english_order.h"
#include "scratch_files.h"

namespace sapi {
namespace {

class CountingSink : public SynthesisSink {
 public:
  bool audio(std::span<const int16_t> s) override {
    samples += int64_t(s.size());
    return true;
  }
  void word(int, int, int64_t) override { ++words; }
  void phoneme(int, int, int, int64_t) override {}
  void bookmark(int, int64_t) override {}
  bool cancelled() const override { return givenUp; }
  int64_t samples = 0;
  int words = 0;
  std::atomic<bool> givenUp = false;
};

// Waits for `done` with a generous outer limit: a loaded machine may be slow, never this slow.
bool waitFor(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(EngineWorkerPool, AnIdleWorkerIsEndedAndTheVoicesNextRequestStartsOne) {
  const SpeakOrder order = englishOrder(u"One two three.");
  ASSERT_FALSE(order.engineVoice.empty());
  EngineWorkerPool pool(std::chrono::milliseconds(200));
  CountingSink first;
  ASSERT_EQ(pool.synthesize(order, first), SynthesisResult::Spoken);
  EXPECT_EQ(first.words, 3);
  ASSERT_GT(first.samples, 0);
  const std::vector<pid_t> used = pool.workerProcesses();
  ASSERT_FALSE(used.empty());
  ASSERT_TRUE(waitFor([&] { return pool.workerProcesses().empty(); }));
  for (pid_t pid : used)
    EXPECT_TRUE(waitFor([&] { return ::kill(pid, 0) != 0; })) << "worker " << pid << " was not reaped";
  CountingSink again;
  ASSERT_EQ(pool.synthesize(order, again), SynthesisResult::Spoken);
  EXPECT_EQ(again.samples, first.samples);
  EXPECT_EQ(again.words, 3);
}

// A render holds the pool from its first line to its last: a stop of the program between two lines
// (Ctrl+Z) must not hand the next line to a new worker, whose engine starts from a fresh state.
TEST(EngineWorkerPool, AHeldPoolRetiresNoWorkerUntilReleased) {
  const SpeakOrder order = englishOrder(u"One two three.");
  ASSERT_FALSE(order.engineVoice.empty());
  const auto idleLimit = std::chrono::milliseconds(100);
  EngineWorkerPool pool(idleLimit);
  pool.hold(true);
  CountingSink sink;
  ASSERT_EQ(pool.synthesize(order, sink), SynthesisResult::Spoken);
  const std::vector<pid_t> used = pool.workerProcesses();
  ASSERT_EQ(used.size(), 1u);
  // Many idle limits pass; the retiring thread looks at the worker each time.
  std::this_thread::sleep_for(idleLimit * 10);
  EXPECT_EQ(pool.workerProcesses(), used);
  // The idle time counts from the release, and then the worker goes as any idle one.
  pool.hold(false);
  EXPECT_TRUE(waitFor([&] { return pool.workerProcesses().empty(); }));
}

TEST(EngineWorkerPool, AWorkerThatEndedWhileIdleIsReplacedBeforeTheNextRequest) {
  const SpeakOrder order = englishOrder(u"One two three.");
  ASSERT_FALSE(order.engineVoice.empty());
  EngineWorkerPool pool(std::chrono::hours(1));
  CountingSink first;
  ASSERT_EQ(pool.synthesize(order, first), SynthesisResult::Spoken);
  const std::vector<pid_t> used = pool.workerProcesses();
  ASSERT_EQ(used.size(), 1u);
  ::kill(used[0], SIGKILL);  // as the OOM killer or a user would
  ASSERT_TRUE(waitFor([&] { return testmain::childEnded(used[0]); }));
  CountingSink again;
  EXPECT_EQ(pool.synthesize(order, again), SynthesisResult::Spoken);
  EXPECT_EQ(again.words, 3);
  EXPECT_NE(pool.workerProcesses(), used);
}

// A worker stopped (SIGSTOP) in the middle of a request sends nothing more: the request given up
// ends as spoken, the worker is killed and reaped, and the next request gets a new one.
TEST(EngineWorkerPool, ARequestGivenUpEndsWhileItsWorkerIsStopped) {
  const SpeakOrder order = englishOrder(longText());
  ASSERT_FALSE(order.engineVoice.empty());
  EngineWorkerPool pool(std::chrono::hours(1));
  class StoppingSink : public CountingSink {
   public:
    explicit StoppingSink(EngineWorkerPool& pool) : pool_(pool) {}
    bool audio(std::span<const int16_t> s) override {
      if (!givenUp)
        for (pid_t pid : stopped = pool_.workerProcesses()) ::kill(pid, SIGSTOP);
      givenUp = true;
      return CountingSink::audio(s);
    }
    std::vector<pid_t> stopped;

   private:
    EngineWorkerPool& pool_;
  } sink(pool);
  EXPECT_EQ(pool.synthesize(order, sink), SynthesisResult::Spoken);
  ASSERT_FALSE(sink.stopped.empty());
  for (pid_t pid : sink.stopped)
    EXPECT_TRUE(waitFor([&] { return ::kill(pid, 0) != 0; })) << "worker " << pid << " was not reaped";
  CountingSink next;
  const SpeakOrder shortOrder = englishOrder(u"One two three.");
  EXPECT_EQ(pool.synthesize(shortOrder, next), SynthesisResult::Spoken);
  EXPECT_EQ(next.words, 3);
}

// One request holds the voice's worker (its sink waits); another request of the voice, given up,
// leaves the queue without waiting for the first one's end.
TEST(EngineWorkerPool, ARequestGivenUpWhileItWaitsForItsWorkerLeavesTheQueue) {
  const SpeakOrder longOrder = englishOrder(longText()), shortOrder = englishOrder(u"One two three.");
  ASSERT_FALSE(longOrder.engineVoice.empty());
  EngineWorkerPool pool(std::chrono::hours(1));
  std::mutex mutex;
  std::condition_variable changed;
  bool holding = false, secondEnded = false;
  class HoldingSink : public CountingSink {
   public:
    explicit HoldingSink(const std::function<void()>& firstSound) : firstSound_(firstSound) {}
    bool audio(std::span<const int16_t> s) override {
      if (samples == 0) firstSound_();
      return CountingSink::audio(s);
    }

   private:
    std::function<void()> firstSound_;
  } holder([&] {
    std::unique_lock lock(mutex);
    holding = true;
    changed.notify_all();
    // A generous outer limit: the second request ends at once when it may.
    changed.wait_for(lock, std::chrono::minutes(2), [&] { return secondEnded; });
  });
  std::thread first([&] { pool.synthesize(longOrder, holder); });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return holding; });
  }
  CountingSink waiting;
  waiting.givenUp = true;
  EXPECT_EQ(pool.synthesize(shortOrder, waiting), SynthesisResult::Spoken);
  EXPECT_EQ(waiting.samples, 0);
  {
    std::lock_guard lock(mutex);
    secondEnded = true;
    changed.notify_all();
  }
  holder.givenUp = true;  // the long line need not be heard to its end
  first.join();
}

// The stand-in worker (tests/fake_engine_worker.cpp): its request's first word says how it answers.
SpeakOrder fakeOrder(const QString& text) {
  SpeakOrder order;
  order.engineVoice = "stand-in";
  order.text = text.toStdU16String();
  return order;
}

WorkerSetup fakeWorker(std::chrono::seconds silence, std::chrono::seconds whole) {
  WorkerSetup setup;
  setup.program = FAKE_ENGINE_WORKER;
  setup.silence = silence;
  setup.ready = silence;
  setup.wholeBase = whole;
  setup.wholePerByte = {};
  return setup;
}

// Runs the request with a generous outer limit: a request that hangs there fails the test, and its
// worker is killed so the test goes on.
std::optional<SynthesisResult> synthesizeBounded(EngineWorkerPool& pool, const SpeakOrder& order,
                                                 CountingSink& sink) {
  auto call = std::async(std::launch::async, [&] { return pool.synthesize(order, sink); });
  if (call.wait_for(std::chrono::minutes(2)) == std::future_status::ready) return call.get();
  for (pid_t pid : pool.workerProcesses()) ::kill(pid, SIGKILL);
  call.wait();
  return std::nullopt;
}

// The worker held by the pool's next request (the spare started with the pool) has gone, and the
// request after it is spoken by a new one.
void expectReplaced(EngineWorkerPool& pool, const std::vector<pid_t>& used) {
  ASSERT_EQ(used.size(), 1u);
  EXPECT_TRUE(waitFor([&] { return ::kill(used[0], 0) != 0; }))
      << "worker " << used[0] << " was left running";
  CountingSink next;
  EXPECT_EQ(synthesizeBounded(pool, fakeOrder("One two three."), next), SynthesisResult::Spoken);
  EXPECT_EQ(next.words, 3);
  EXPECT_NE(pool.workerProcesses(), used);
}

const char* const kTricklingTexts[] = {"trickle on and on", "bytes one at a time"};

// A request given up while its worker trickles its own sound and takes no stop ends; the worker is
// killed (its silence and whole-length bounds are an hour: only the stop's bound can end it).
TEST(EngineWorkerPool, AStopEndsARequestWhoseWorkerTricklesAndTheNextSpeaks) {
  for (const char* text : kTricklingTexts) {
    SCOPED_TRACE(text);
    EngineWorkerPool pool(std::chrono::hours(1), fakeWorker(std::chrono::hours(1), std::chrono::hours(1)));
    const std::vector<pid_t> used = pool.workerProcesses();
    class GivingUpSink : public CountingSink {
     public:
      bool audio(std::span<const int16_t> s) override {
        givenUp = true;
        return CountingSink::audio(s);
      }
    } sink;
    EXPECT_EQ(synthesizeBounded(pool, fakeOrder(text), sink), SynthesisResult::Spoken) << "nullopt: it hung";
    EXPECT_GT(sink.samples, 0);
    expectReplaced(pool, used);
  }
}

// A worker that keeps sending its request's sound, too little and for ever, is cut off by the
// request's whole-length bound (its silence bound is an hour): the request fails.
TEST(EngineWorkerPool, AWorkerThatTricklesPastTheWholeBoundFailsItsRequestAndIsReplaced) {
  for (const char* text : kTricklingTexts) {
    SCOPED_TRACE(text);
    EngineWorkerPool pool(std::chrono::hours(1), fakeWorker(std::chrono::hours(1), std::chrono::seconds(3)));
    const std::vector<pid_t> used = pool.workerProcesses();
    CountingSink sink;
    EXPECT_EQ(synthesizeBounded(pool, fakeOrder(text), sink), SynthesisResult::Failed) << "nullopt: it hung";
    expectReplaced(pool, used);
  }
}

// Frames of a request nobody waits for say nothing of the one waited for: the silence bound fires
// while they keep coming (the whole-length bound is an hour).
TEST(EngineWorkerPool, FramesOfNoRequestWaitedForDoNotKeepARequestAlive) {
  EngineWorkerPool pool(std::chrono::hours(1), fakeWorker(std::chrono::seconds(3), std::chrono::hours(1)));
  const std::vector<pid_t> used = pool.workerProcesses();
  CountingSink sink;
  EXPECT_EQ(synthesizeBounded(pool, fakeOrder("foreign frames only"), sink), SynthesisResult::Failed)
      << "nullopt: it hung";
  EXPECT_EQ(sink.samples, 0);
  expectReplaced(pool, used);
}

// The pool takes its engine's rate and voices from the first worker that tells them (the spare,
// which stays the spare), and keeps them when that worker is gone: a new one's word is not needed.
TEST(EngineWorkerPool, TheFirstWorkersDescriptionIsKeptForThePool) {
  EngineWorkerPool pool(std::chrono::hours(1),
                        fakeWorker(std::chrono::seconds(30), std::chrono::seconds(30)));
  EXPECT_EQ(pool.descriptionSoFar(), nullptr);
  const std::vector<pid_t> spare = pool.workerProcesses();
  const auto described = pool.description();
  ASSERT_NE(described, nullptr);
  EXPECT_EQ(described->sampleRate, 22050);
  EXPECT_EQ(described->catalog.resolve("en-gb+female1", VoiceGender::Male), "fake/en+f1");
  EXPECT_EQ(described->catalog.resolve("de", VoiceGender::Male), std::nullopt);
  EXPECT_EQ(pool.workerProcesses(), spare);
  ASSERT_EQ(spare.size(), 1u);
  ::kill(spare[0], SIGKILL);
  ASSERT_TRUE(waitFor([&] { return testmain::childEnded(spare[0]); }));
  CountingSink next;
  EXPECT_EQ(synthesizeBounded(pool, fakeOrder("One two three."), next), SynthesisResult::Spoken);
  EXPECT_EQ(next.words, 3);
  EXPECT_NE(pool.workerProcesses(), spare);
  EXPECT_EQ(pool.description(), described);
  EXPECT_EQ(pool.descriptionSoFar(), described);
}

// A worker program that is not there, or that ends before it told anything, describes no engine:
// the pool has no description (and asks again next time), and a request fails.
TEST(EngineWorkerPool, AWorkerThatTellsNothingLeavesThePoolWithoutADescription) {
  for (const char* program : {"/nonexistent/engine_worker", "/bin/true"}) {
    SCOPED_TRACE(program);
    WorkerSetup setup = fakeWorker(std::chrono::seconds(30), std::chrono::seconds(30));
    setup.program = program;
    EngineWorkerPool pool(std::chrono::hours(1), setup);
    EXPECT_EQ(pool.description(), nullptr);
    EXPECT_EQ(pool.description(), nullptr);
    CountingSink sink;
    EXPECT_EQ(synthesizeBounded(pool, fakeOrder("One two three."), sink), SynthesisResult::Failed);
    EXPECT_EQ(sink.samples, 0);
  }
}

// A request given up while the pool waits for what a worker that hangs at its start tells (its
// silence bound is an hour) ends the wait, and the worker is ended.
TEST(EngineWorkerPool, ARequestGivenUpEndsTheWaitForAWorkerThatHangsAtItsStart) {
  WorkerSetup setup = fakeWorker(std::chrono::hours(1), std::chrono::hours(1));
  setup.program = "/usr/bin/yes";  // writes to its /dev/null for ever, never to its parent
  EngineWorkerPool pool(std::chrono::hours(1), setup);
  const std::vector<pid_t> spare = pool.workerProcesses();
  ASSERT_EQ(spare.size(), 1u);
  CountingSink sink;
  sink.givenUp = true;
  auto call = std::async(std::launch::async, [&] { return pool.description(&sink); });
  const bool ended = call.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
  if (!ended) ::kill(spare[0], SIGKILL);
  EXPECT_TRUE(ended) << "the wait went on after its request was given up";
  EXPECT_EQ(call.get(), nullptr);
  EXPECT_TRUE(waitFor([&] { return ::kill(spare[0], 0) != 0; }))
      << "worker " << spare[0] << " was left running";
  EXPECT_EQ(pool.descriptionSoFar(), nullptr);
}

// How the stand-in workers the pool starts from now on start (its file's first word, see
// tests/fake_engine_worker.cpp): "end", "hang", or anything else for a start as usual.
class StartFile {
 public:
  StartFile() : path_(testmain::scratch("worker-start")) {
    ::setenv("FAKE_ENGINE_WORKER_START", path_.c_str(), 1);
  }
  ~StartFile() { ::unsetenv("FAKE_ENGINE_WORKER_START"); }
  // Replaced whole: a worker reading it meanwhile sees the old word or the new one.
  void say(const char* word) {
    const std::filesystem::path next = path_.string() + ".next";
    std::ofstream(next) << word << '\n';
    std::filesystem::rename(next, path_);
  }

 private:
  std::filesystem::path path_;
};

// A worker that never gets ready costs whoever waits for it (the engine's start as a host creates
// its control, or a line) its start bound, not the bound for a silent worker (an hour here), and is
// ended; a spare nobody asks for is ended at the same bound.
TEST(EngineWorkerPool, AWorkerThatNeverGetsReadyIsEndedAtItsStartBound) {
  StartFile start;
  start.say("hang");
  WorkerSetup setup = fakeWorker(std::chrono::hours(1), std::chrono::hours(1));
  setup.ready = std::chrono::seconds(1);
  enum class Waiter { None, Description, Request };
  for (Waiter waiter : {Waiter::None, Waiter::Description, Waiter::Request}) {
    SCOPED_TRACE(waiter == Waiter::None          ? "nobody waits"
                 : waiter == Waiter::Description ? "the engine's start"
                                                 : "a line");
    EngineWorkerPool pool(std::chrono::hours(1), setup);
    const std::vector<pid_t> spare = pool.workerProcesses();
    ASSERT_EQ(spare.size(), 1u);
    if (waiter == Waiter::Description) {
      auto call = std::async(std::launch::async, [&] { return pool.description(); });
      const bool ended = call.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
      if (!ended) ::kill(spare[0], SIGKILL);
      ASSERT_TRUE(ended) << "the engine's start waited past the start bound";
      EXPECT_EQ(call.get(), nullptr);
    } else if (waiter == Waiter::Request) {
      CountingSink sink;
      EXPECT_EQ(synthesizeBounded(pool, fakeOrder("One two three."), sink), SynthesisResult::Failed)
          << "nullopt: the request waited past the start bound";
    }
    EXPECT_TRUE(waitFor([&] { return ::kill(spare[0], 0) != 0; }))
        << "worker " << spare[0] << " was left running";
  }
}

// After a worker failed to start, a request that needs a new one fails at once rather than wait
// (the start bound is an hour here: one that waited would hang), until the spare started to try
// again is ready; then requests are spoken.
TEST(EngineWorkerPool, WhileWorkersFailToStartRequestsFailAtOnceUntilOneIsReady) {
  StartFile start;
  start.say("end");
  EngineWorkerPool pool(std::chrono::hours(1), fakeWorker(std::chrono::hours(1), std::chrono::hours(1)));
  EXPECT_EQ(pool.description(), nullptr);
  start.say("hang");
  for (int line = 0; line < 3; ++line) {
    CountingSink sink;
    ASSERT_EQ(synthesizeBounded(pool, fakeOrder("One two three."), sink), SynthesisResult::Failed)
        << "line " << line << " (nullopt: it waited for a worker)";
  }
  start.say("go");
  int words = 0;
  EXPECT_TRUE(waitFor([&] {
    CountingSink sink;
    const auto result = synthesizeBounded(pool, fakeOrder("One two three."), sink);
    words = sink.words;
    return result == SynthesisResult::Spoken;
  })) << "no request was spoken once a worker could start";
  EXPECT_EQ(words, 3);
  EXPECT_NE(pool.description(), nullptr);
}

}  // namespace
}  // namespace sapi

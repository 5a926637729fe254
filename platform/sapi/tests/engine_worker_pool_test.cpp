// The workers of a pool with a short idle limit: an idle worker is ended, its process reaped, and
// the voice's next request starts a new one that speaks as the first did; a held pool keeps its
// workers however long they are idle.
#include <espeak-ng/espeak_ng.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "engine_backend.h"
#include "engine_worker_pool.h"
#include "espeak_voice_catalog.h"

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
  int64_t samples = 0;
  int words = 0;
};

SpeakOrder englishOrder(const QString& text) {
  espeak_ng_InitializePath(nullptr);
  SpeakOrder order;
  order.languageVariant = "en-us";
  order.engineVoice =
      EspeakVoiceCatalog::fromEngine().resolve(order.languageVariant, VoiceGender::Male).value_or("");
  order.request.text = text;
  return order;
}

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
  const SpeakOrder order = englishOrder("One two three.");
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
  const SpeakOrder order = englishOrder("One two three.");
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

}  // namespace
}  // namespace sapi

// Which engine speaks (chosen once per process), and the lock that runs one synthesis at a time.
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>

#include "engine_backend.h"

namespace sapi {
namespace {

// espeak-ng keeps global state and is not re-entrant, so one synthesis at a time holds the engine.
// It runs on the thread that asks for it: that spares two thread switches per call and keeps the
// engine's tables warm in that thread's cache from one line to the next.
std::recursive_mutex& synthesisMutex() {
  static auto* mutex = new std::recursive_mutex;  // never destroyed: voices may outlive statics
  return *mutex;
}

std::mutex& engineMutex() {
  static std::mutex m;
  return m;
}
std::optional<EngineKind>& chosenKind() {
  static std::optional<EngineKind> kind;
  return kind;
}

}  // namespace

void selectEngine(EngineKind kind) {
  std::lock_guard lock(engineMutex());
  chosenKind() = kind;
}

EngineKind selectedEngine() {
  std::lock_guard lock(engineMutex());
  if (!chosenKind()) {
    const char* env = std::getenv("SAPI_ENGINE");
    chosenKind() = env && std::string_view(env) == "fake" ? EngineKind::Fake : EngineKind::EspeakNg;
  }
  return *chosenKind();
}

QString activeEngineName() {
  return selectedEngine() == EngineKind::Fake ? "fake" : "espeak-ng";
}

Engine& activeEngine() {
  // Never destroyed: a voice's thread may still speak while the process's statics are destroyed.
  static auto& espeak = *new std::unique_ptr<Engine>;
  static auto& fake = *new std::unique_ptr<Engine>;
  EngineKind kind = selectedEngine();
  std::lock_guard lock(engineMutex());
  auto& slot = kind == EngineKind::Fake ? fake : espeak;
  if (!slot) slot = kind == EngineKind::Fake ? makeFakeEngine() : makeEspeakEngine();
  return *slot;
}

void runSynthesis(const std::function<void()>& job) {
  std::lock_guard lock(synthesisMutex());
  job();
}

}  // namespace sapi

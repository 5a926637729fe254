// Which engine speaks (chosen once per process).
#include <pthread.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include "engine_backend.h"

namespace sapi {
namespace {

// What every voice of the process shares. Never destroyed: a voice's thread may still speak while
// the process's statics are destroyed. A forked child has none of its parent's threads, so a lock
// one of them held would stay held, and the engines' workers are the parent's: the child starts
// over with its own and lets go of the parent's without destroying them.
struct EngineShare {
  std::mutex engines;
  std::unique_ptr<Engine> espeak, fake;
};

EngineShare*& share() {
  static EngineShare* current = [] {
    ::pthread_atfork(nullptr, nullptr, [] { share() = new EngineShare; });
    return new EngineShare;
  }();
  return current;
}

std::mutex& engineMutex() {
  return share()->engines;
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
  EngineKind kind = selectedEngine();
  std::lock_guard lock(engineMutex());
  auto& slot = kind == EngineKind::Fake ? share()->fake : share()->espeak;
  if (!slot) slot = kind == EngineKind::Fake ? makeFakeEngine() : makeEspeakEngine();
  return *slot;
}

void prepareEngine() {
  activeEngine();
}

void endEngineWorkers() {
  std::lock_guard lock(engineMutex());
  for (auto* engine : {share()->espeak.get(), share()->fake.get()})
    if (engine) engine->endWorkers();
}

}  // namespace sapi

// Which engine speaks (chosen once per process).
#include <cstdlib>
#include <mutex>
#include <optional>

#include "engine_backend.h"

namespace sapi {
namespace {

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

}  // namespace sapi

/*
 * Gives players access to the host's scripting and stage through interfaces fetched per call from
 * the shared host callback. Held and Value tie each queried interface and each host value to a
 * scope, so every return path releases them. callWithText builds a one-argument handler call on
 * top of them, and doCommand and resultSymbol both use it. stageWindow walks interface, stage and
 * window for the two host kinds it knows, and PluginPlayerServices hands each player the one
 * process-wide script host together with the process VR binding.
 */
#include "player_script_host.h"

#include <cstring>
#include <utility>

namespace cinebox {
namespace {

constexpr std::uint32_t kSymbolTextCapacity = 256;
constexpr int kWindowWord = 2;  // the window handle in a window's draw description

// A host interface held for one call.
template <typename Face>
class Held {
 public:
  explicit Held(Face* face) : face_(face) {}
  // A callback that is missing or refuses the interface yields an empty Held rather than a
  // failure; callers test it with operator bool before use.
  static Held query(const modlet::Guid& iid) {
    modlet::HostCallback* callback = SharedCallback();
    void* out = nullptr;
    if (!callback || callback->ops->queryInterface(callback, &iid, &out) != modlet::kOk) out = nullptr;
    return Held(static_cast<Face*>(out));
  }
  Held(const Held&) = delete;
  // Moving leaves the source empty, so exactly one Held releases the interface.
  Held(Held&& other) noexcept : face_(std::exchange(other.face_, nullptr)) {}
  ~Held() {
    if (face_) face_->ops->release(face_);
  }
  Face* operator->() const { return face_; }
  Face* get() const { return face_; }
  explicit operator bool() const { return face_ != nullptr; }

 private:
  Face* face_;
};

// A host value released when it goes.
class Value {
 public:
  explicit Value(modlet::HostValues* values) : values_(values) {}
  ~Value() { values_->ops->releaseValue(values_, &value); }
  modlet::HostValue value{};

 private:
  modlet::HostValues* values_;
};

// Calls a handler of the scripting interface with one text argument: the handler's result code,
// or none when the interface or the values are missing.
std::optional<modlet::Result> callWithText(const char* handlerName, const std::string& text, Value* result) {
  modlet::HostValues* values = SharedValues();
  Held<modlet::HostScripting> scripting = Held<modlet::HostScripting>::query(modlet::kIidHostScripting);
  if (!values || !scripting) return std::nullopt;
  modlet::Symbol handler = 0;
  // The argument is created before the conversions, so its value is released even when the handler
  // name or the text cannot be converted.
  Value argument(values);
  if (values->ops->symbolOfText(values, handlerName, &handler) != modlet::kOk ||
      values->ops->fromText(values, text.c_str(), &argument.value) != modlet::kOk)
    return std::nullopt;
  // When the caller wants no result, the handler still needs somewhere to write one; discarded
  // takes it and releases it on return.
  Value discarded(values);
  return scripting->ops->callHandler(scripting.get(), handler, 1, &argument.value,
                                     result ? &result->value : &discarded.value);
}

uintptr_t windowOf(const modlet::DrawDescription& description) {
  return description.words[kWindowWord];
}

}  // namespace

int32_t ModletScriptHost::hostKind() const {
  return HostKind();
}

std::optional<std::string> ModletScriptHost::symbolText(int32_t symbol) {
  modlet::HostValues* values = SharedValues();
  char buffer[kSymbolTextCapacity] = {};
  if (!values || values->ops->textOfSymbol(values, modlet::Symbol(symbol), buffer, sizeof buffer) != modlet::kOk)
    return std::nullopt;
  // The length is capped at 255 bytes, so a host that fills all 256 without a terminator still
  // yields a bounded string.
  return std::string(buffer, strnlen(buffer, sizeof buffer - 1));
}

bool ModletScriptHost::doCommand(const std::string& command) {
  // True whenever the "do" handler could be called, whatever result code the handler itself
  // returned.
  return callWithText("do", command, nullptr).has_value();
}

std::optional<std::string> ModletScriptHost::resultSymbol() {
  modlet::HostValues* values = SharedValues();
  if (!values) return std::nullopt;
  Value result(values);
  modlet::Symbol symbol = 0;
  // Asks the host to evaluate "the result" through its "value" handler and reads it as a symbol;
  // an empty optional (no interface or values) compares unequal to kOk and fails like any other
  // code.
  if (callWithText("value", "the result", &result) != modlet::kOk ||
      values->ops->toSymbol(values, &result.value, &symbol) != modlet::kOk)
    return std::nullopt;
  return symbolText(int32_t(symbol));
}

uintptr_t ModletScriptHost::stageWindow() {
  modlet::DrawDescription description{};
  if (HostKind() == kHostKindScripting) {
    Held<modlet::HostScripting> scripting = Held<modlet::HostScripting>::query(modlet::kIidHostScripting);
    modlet::HostStage* stage = nullptr;
    // Each object is wrapped as soon as it is obtained, so every early return releases the window,
    // stage and interface in reverse order.
    if (!scripting || scripting->ops->stage(scripting.get(), &stage) != modlet::kOk || !stage) return 0;
    Held<modlet::HostStage> heldStage(stage);
    modlet::HostStageWindow* window = nullptr;
    if (heldStage->ops->stageWindow(stage, &window) != modlet::kOk || !window) return 0;
    Held<modlet::HostStageWindow> heldWindow(window);
    // The window handle is word kWindowWord of the description; 0 means it could not be found.
    return window->ops->describe(window, &description) == modlet::kOk ? windowOf(description) : 0;
  }
  if (HostKind() == kHostKindZero) {
    Held<modlet::HostKindZero> kindZero = Held<modlet::HostKindZero>::query(modlet::kIidHostKindZero);
    modlet::HostKindZeroStage* stage = nullptr;
    if (!kindZero || kindZero->ops->stage(kindZero.get(), &stage) != modlet::kOk || !stage) return 0;
    Held<modlet::HostKindZeroStage> heldStage(stage);
    modlet::HostKindZeroWindow* window = nullptr;
    if (heldStage->ops->window(stage, &window) != modlet::kOk || !window) return 0;
    Held<modlet::HostKindZeroWindow> heldWindow(window);
    return window->ops->describe(window, &description) == modlet::kOk ? windowOf(description) : 0;
  }
  // Any other host kind has no stage window to report.
  return 0;
}

ModletScriptHost& SharedScriptHost() {
  // One host for the whole process, built on the first call.
  static ModletScriptHost host;
  return host;
}

PlayerServices PluginPlayerServices(DrawDestination* destination) {
  // Every player gets the same script host and the process VR binding, whose object stays in
  // place, so the pointers remain valid for each player.
  return {&SharedScriptHost(), destination, &ProcessVrBinding(QuickTimeVRPresent()), PumpMessage()};
}

}  // namespace cinebox

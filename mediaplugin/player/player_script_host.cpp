/*
 * Connects the player to the host's scripting and stage interfaces. Held queries an interface from
 * the plugin context's callback and releases it when it goes; Value does the same for host values.
 * Commands and expressions are sent as calls to the "do" and "value" handlers with one text
 * argument. The stage window is found by a host-kind-specific chain: interface, stage, window,
 * then a word of the window's draw description. One shared host object is built from the first
 * context given and is bundled with the draw destination, the VR binding and the message pump into
 * PlayerServices.
 */
#include "player/player_script_host.h"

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
  // Gives an empty Held when there is no callback or the query fails, so callers only test it as a
  // bool.
  static Held query(const PluginContext& context, const modlet::Guid& iid) {
    modlet::HostCallback* callback = context.callback();
    void* out = nullptr;
    if (!callback || callback->ops->queryInterface(callback, &iid, &out) != modlet::kOk) out = nullptr;
    return Held(static_cast<Face*>(out));
  }
  Held(const Held&) = delete;
  // The moved-from Held is left empty, so each interface is released exactly once.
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
  // The value starts zeroed and is released even when no call filled it.
  ~Value() { values_->ops->releaseValue(values_, &value); }
  modlet::HostValue value{};

 private:
  modlet::HostValues* values_;
};

// Calls a handler of the scripting interface with one text argument: the handler's result code,
// or none when the interface or the values are missing.
std::optional<modlet::Result> callWithText(const PluginContext& context, const char* handlerName,
                                           const std::string& text, Value* result) {
  // The handler's value goes to result when one is given, and otherwise to a value that is
  // released at once.
  modlet::HostValues* values = context.values();
  Held<modlet::HostScripting> scripting =
      Held<modlet::HostScripting>::query(context, modlet::kIidHostScripting);
  if (!values || !scripting) return std::nullopt;
  modlet::Symbol handler = 0;
  Value argument(values);
  if (values->ops->symbolOfText(values, handlerName, &handler) != modlet::kOk ||
      values->ops->fromText(values, text.c_str(), &argument.value) != modlet::kOk)
    return std::nullopt;
  Value discarded(values);
  return scripting->ops->callHandler(scripting.get(), handler, 1, &argument.value,
                                     result ? &result->value : &discarded.value);
}

// The stage window's handle through a host interface, its stage object and that stage's window.
template <typename Host, typename Stage, typename Window, typename GetWindow>
uintptr_t stageWindowThrough(const PluginContext& context, const modlet::Guid& iid, GetWindow getWindow) {
  Held<Host> host = Held<Host>::query(context, iid);
  Stage* stage = nullptr;
  if (!host || host->ops->stage(host.get(), &stage) != modlet::kOk || !stage) return 0;
  Held<Stage> heldStage(stage);
  Window* window = nullptr;
  if (getWindow(stage, &window) != modlet::kOk || !window) return 0;
  Held<Window> heldWindow(window);
  modlet::DrawDescription description{};
  return window->ops->describe(window, &description) == modlet::kOk ? description.words[kWindowWord] : 0;
}

}  // namespace

int32_t ModletScriptHost::hostKind() const {
  return context_.hostKind();
}

std::optional<std::string> ModletScriptHost::symbolText(int32_t symbol) {
  modlet::HostValues* values = context_.values();
  char buffer[kSymbolTextCapacity] = {};
  if (!values ||
      values->ops->textOfSymbol(values, modlet::Symbol(symbol), buffer, sizeof buffer) != modlet::kOk)
    return std::nullopt;
  // strnlen caps the text at 255 characters even if the host leaves the buffer unterminated.
  return std::string(buffer, strnlen(buffer, sizeof buffer - 1));
}

bool ModletScriptHost::doCommand(const std::string& command) {
  // True when the call was made, whatever result code the handler returned.
  return callWithText(context_, "do", command, nullptr).has_value();
}

std::optional<std::string> ModletScriptHost::resultSymbol() {
  modlet::HostValues* values = context_.values();
  if (!values) return std::nullopt;
  Value result(values);
  modlet::Symbol symbol = 0;
  // An empty optional never equals kOk, so a missing interface also ends here.
  if (callWithText(context_, "value", "the result", &result) != modlet::kOk ||
      values->ops->toSymbol(values, &result.value, &symbol) != modlet::kOk)
    return std::nullopt;
  return symbolText(int32_t(symbol));
}

int32_t ModletScriptHost::integerValue(const std::string& expression) {
  modlet::HostValues* values = context_.values();
  // Hosts of any other kind always get 0.
  if (context_.hostKind() != kHostKindScripting || !values) return 0;
  Value result(values);
  int32_t answer = 0;
  if (callWithText(context_, "value", expression, &result) != modlet::kOk ||
      values->ops->toInteger(values, &result.value, &answer) != modlet::kOk)
    return 0;
  return answer;
}

uintptr_t ModletScriptHost::stageWindow() {
  // Each host kind reaches its stage window through a different interface; other kinds get 0.
  if (context_.hostKind() == kHostKindScripting)
    return stageWindowThrough<modlet::HostScripting, modlet::HostStage, modlet::HostStageWindow>(
        context_, modlet::kIidHostScripting, [](modlet::HostStage* stage, modlet::HostStageWindow** out) {
          return stage->ops->stageWindow(stage, out);
        });
  if (context_.hostKind() == kHostKindZero)
    return stageWindowThrough<modlet::HostKindZero, modlet::HostKindZeroStage, modlet::HostKindZeroWindow>(
        context_, modlet::kIidHostKindZero,
        [](modlet::HostKindZeroStage* stage, modlet::HostKindZeroWindow** out) {
          return stage->ops->window(stage, out);
        });
  return 0;
}

ModletScriptHost& SharedScriptHost(const PluginContext& context) {
  // Built once from the first context passed; later contexts get the same object.
  static ModletScriptHost host(context);
  return host;
}

PlayerServices PluginPlayerServices(const PluginContext& context, DrawDestination* destination) {
  return {&SharedScriptHost(context), destination, &ProcessVrBinding(context.quickTimeVRPresent()),
          context.pumpMessage()};
}

}  // namespace cinebox

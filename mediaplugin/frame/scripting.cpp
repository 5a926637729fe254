// The scripting object QuicktimeSupport: the QuickTime version, application access keys and the
// streaming preference.
#include <algorithm>
#include <cstring>

#include <quicktime/memory.h>
#include <quicktime/qtml.h>

#include "frame/classes.h"
#include "frame/registration.h"
#include "frame/startup.h"

namespace cinebox {

// The Method enum below lists the same names in this order, with kNew as 0. Keep the two in step
// when a method is added or moved.
const char kScriptingMethodTable[] =
    "modlet QuicktimeSupport\n"
    "new object me\n"
    "* QuickTimeVersion -- returns the latest version of QuickTime installed\n"
    "* QTRegisterAccessKey string category, string key -- registers an application level QT media key\n"
    "* QTUnregisterAccessKey string category, string key -- unregisters an application level QT media key\n"
    "/* CanUseQuickTimeStreaming -- returns true if QuickTime supports streaming urls\n"
    "/* UseQuickTimeStreaming boolean useIt -- Tell the Cinebox 3 Modlet to use QuickTime Streaming on urls\n"
    "/* IsUsingQuickTimeStreaming -- returns true if the Cinebox 3 Modlet is set to use QuickTime "
    "streaming\n";

namespace {

using modlet::HostValue;
using modlet::Scripting;

// The number call() receives in call->method; each value is one more than the one before it.
enum Method : std::int32_t {
  kNew,
  kQuickTimeVersion,
  kRegisterAccessKey,
  kUnregisterAccessKey,
  kCanUseStreaming,
  kUseStreaming,
  kIsUsingStreaming,
};

// Streaming is offered, and can be switched on, only from this QuickTime version up: 3.5 says no,
// 4.0 says yes.
constexpr double kStreamingVersion = 4.0;
// What a host that knows QuickTime is there, while it cannot be started here, is told.
constexpr double kPresentButNotStartedVersion = 2.12;
// A Pascal string's length is a single byte, so longer categories are cut to 255 characters.
constexpr std::size_t kLongestCategory = 255;

// The object's own 16-bit field, cleared on creation.
struct SupportInstance {
  InstanceHeader header;
  std::uint16_t field;
};

// One flag for the whole library, not one per object. It is false at load, set only by
// useStreaming and read by isUsingStreaming.
bool streamingFlag = false;

template <typename Face>
Face* queryOwner(Scripting* self, const Guid& iid) {
  // Returns null when the owner has no callback or the query fails. A non-null result holds a
  // reference that the caller releases.
  modlet::HostCallback* callback = ownerOf(self)->callback;
  void* out = nullptr;
  if (!callback || callback->ops->queryInterface(callback, &iid, &out) != modlet::kOk) return nullptr;
  return static_cast<Face*>(out);
}

// Whether the host's evaluator says QuickTime is present; any failing step says no.
bool hostSaysQuickTimePresent(Scripting* self, modlet::HostValues* values) {
  auto* scripting = queryOwner<modlet::HostScripting>(self, modlet::kIidHostScripting);
  if (!scripting) return false;
  bool present = false;
  modlet::HostStage* stage = nullptr;
  // The handler runs on the stage that the scripting interface gives. Each object obtained here is
  // released before returning.
  if (scripting->ops->stage(scripting, &stage) == modlet::kOk && stage) {
    modlet::Symbol handler = 0;
    HostValue argument{}, result{};
    // The expression text is the single argument given to the host's value handler. A nonzero
    // integer answer means present.
    if (values->ops->symbolOfText(values, "value", &handler) == modlet::kOk &&
        values->ops->fromText(values, "the quicktimePresent", &argument) == modlet::kOk) {
      std::int32_t answer = 0;
      if (stage->ops->callHandler(stage, handler, 1, &argument, &result) == modlet::kOk &&
          values->ops->toInteger(values, &result, &answer) == modlet::kOk)
        present = answer != 0;
      // result is zero-initialised, so releasing it is also done when the handler call failed.
      values->ops->releaseValue(values, &result);
      values->ops->releaseValue(values, &argument);
    }
    stage->ops->release(stage);
  }
  scripting->ops->release(scripting);
  return present;
}

void quickTimeVersion(Scripting* self, HostValue* result) {
  auto* values = queryOwner<modlet::HostValues>(self, modlet::kIidHostValues);
  // Without the values interface nothing is written to result.
  if (!values) return;
  double version = 0.0;
  // QuickTime is started here if it was not tried yet. The host is asked only when QuickTime
  // cannot run, and a host that says no leaves 0.0.
  if (StartQuickTime())
    version = Plugin().quickTimeVersion();
  else if (hostSaysQuickTimePresent(self, values))
    version = kPresentButNotStartedVersion;
  values->ops->fromFloat(values, version, result);
  values->ops->release(values);
}

void canUseStreaming(Scripting* self, HostValue* result) {
  auto* values = queryOwner<modlet::HostValues>(self, modlet::kIidHostValues);
  if (!values) return;
  // The recorded version is read without starting QuickTime. It stays 0.0 until a start records
  // one, and then the answer is 0.
  values->ops->fromInteger(values, Plugin().quickTimeVersion() >= kStreamingVersion ? 1 : 0, result);
  values->ops->release(values);
}

Result useStreaming(Scripting* self, HostValue* arguments) {
  modlet::HostCallback* callback = ownerOf(self)->callback;
  void* out = nullptr;
  const Result queried = callback->ops->queryInterface(callback, &modlet::kIidHostValues, &out);
  // A null interface returns the query's own code, or kNoSuchInterface when the query claimed
  // success.
  if (!out) return queried != modlet::kOk ? queried : modlet::kNoSuchInterface;
  auto* values = static_cast<modlet::HostValues*>(out);
  std::int32_t useIt = 0;
  const Result converted = values->ops->toInteger(values, &arguments[0], &useIt);
  values->ops->release(values);
  if (converted != modlet::kOk) return converted;
  // Below version 4 the request still returns kOk, but the flag keeps its value.
  if (Plugin().quickTimeVersion() >= kStreamingVersion) streamingFlag = useIt != 0;
  return modlet::kOk;
}

void isUsingStreaming(Scripting* self, HostValue* result) {
  auto* values = queryOwner<modlet::HostValues>(self, modlet::kIidHostValues);
  if (!values) return;
  values->ops->fromInteger(values, streamingFlag ? 1 : 0, result);
  values->ops->release(values);
}

Result changeAccessKey(Scripting* self, HostValue* category, HostValue* key, bool add) {
  // Starts the plug-in on the first use from here; on later calls it returns at once.
  InitPlugin(ownerOf(self)->callback);
  PluginContext& plugin = Plugin();
  // kNotReady when QuickTime cannot run, the host is not bound or there is no symbol table.
  if (!plugin.quickTimeReady()) return modlet::kNotReady;
  modlet::HostValues* values = plugin.values();
  const char* categoryText = nullptr;
  const char* keyText = nullptr;
  if (const Result r = values->ops->toText(values, category, &categoryText)) return r;
  if (const Result r = values->ops->toText(values, key, &keyText)) return r;
  // The key goes into the handle without a terminator: a 5-character key makes a 5-byte handle.
  const std::size_t keyLength = std::strlen(keyText);
  const qt::Handle handle = qt::newHandle(long(keyLength));
  if (!handle) return modlet::kNotReady;
  qt::hLock(handle);
  std::memcpy(*handle, keyText, keyLength);
  qt::hUnlock(handle);
  unsigned char pascalCategory[kLongestCategory + 1];
  // A 300-character category is sent as the length byte 255 followed by its first 255 characters.
  const std::size_t categoryLength = std::min(std::strlen(categoryText), kLongestCategory);
  pascalCategory[0] = std::uint8_t(categoryLength);
  std::memcpy(pascalCategory + 1, categoryText, categoryLength);
  Result result = modlet::kOk;
  if (add) {
    // Only registering can make the call fail. The unregister result is not looked at, and the
    // handle is disposed on both paths.
    if (qt::qtRegisterAccessKey(pascalCategory, 0, handle) != qt::kNoErr) result = modlet::kNotReady;
  } else {
    qt::qtUnregisterAccessKey(pascalCategory, 0, handle);
  }
  qt::disposeHandle(handle);
  return result;
}

Result registerAccessKey(Scripting* self, HostValue* category, HostValue* key) {
  return changeAccessKey(self, category, key, true);
}

Result unregisterAccessKey(Scripting* self, HostValue* category, HostValue* key) {
  return changeAccessKey(self, category, key, false);
}

Result call(Scripting* self, modlet::ScriptCall* call) {
  // A null call gives kBadArgument. Argument counts are checked before dispatch, and each method
  // runs through self->ops, so the slot table picks the function.
  if (!call) return modlet::kBadArgument;
  switch (call->method) {
    case kQuickTimeVersion:
      self->ops->quickTimeVersion(self, &call->result);
      return modlet::kOk;
    case kRegisterAccessKey:
    case kUnregisterAccessKey:
      if (call->argumentCount != 2) return modlet::kWrongArgumentCount;
      return call->method == kRegisterAccessKey
                 ? self->ops->registerAccessKey(self, &call->arguments[0], &call->arguments[1])
                 : self->ops->unregisterAccessKey(self, &call->arguments[0], &call->arguments[1]);
    case kCanUseStreaming:
      self->ops->canUseStreaming(self, &call->result);
      return modlet::kOk;
    case kUseStreaming:
      if (call->argumentCount != 1) return modlet::kWrongArgumentCountOne;
      return self->ops->useStreaming(self, call->arguments);
    case kIsUsingStreaming:
      self->ops->isUsingStreaming(self, &call->result);
      return modlet::kOk;
    default:  // "new" and unknown methods
      return modlet::kOk;
  }
}

// The member order follows ScriptingOps, and call() reaches every method through these slots.
const modlet::ScriptingOps kScriptingOps = {
    commonQuery,       commonAddRef,       commonRelease, call,
    quickTimeVersion,  canUseStreaming,    useStreaming,  isUsingStreaming,
    registerAccessKey, unregisterAccessKey};
const InterfaceKind kScriptingKind{&kScriptingOps, sizeof(InterfaceObject), nullptr};

Result createSupport(InstanceHeader* instance) {
  // The instance memory belongs to the host; only the field after the header is set here.
  reinterpret_cast<SupportInstance*>(instance)->field = 0;
  return modlet::kOk;
}

}  // namespace

// Built once, on the first call. Instances are sized for SupportInstance and offer only the
// scripting interface.
const ClassEntry& supportObjectClass() {
  static const InterfaceEntry interfaces[] = {{modlet::kIidScripting, createInterface<kScriptingKind>}};
  static const ClassEntry entry{
      kClsidQuicktimeSupportObject, sizeof(SupportInstance), createSupport, destroyNothing, interfaces, 1};
  return entry;
}

}  // namespace cinebox

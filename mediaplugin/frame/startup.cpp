#include "frame/startup.h"

#include <cstring>

#include <msgwin/msgwin.h>
#include <quicktime/qtml.h>

#include "frame/allocation.h"
#include "frame/classes.h"
#include "frame/offscreen_surface.h"
#include "frame/symbol_table.h"
#include "player/player_sprite_link.h"
#include "player/vr_binding.h"
#include "sprite/quicktime_actor.h"

namespace cinebox {

namespace {

constexpr const char* kPumpMessageName = "QTMLModletPumpMessage";

// The library-wide start-up state; written only in this file.
struct StartupState {
  bool notStarted = true;
  modlet::HostCallback* callback = nullptr;
  modlet::HostValues* values = nullptr;
  modlet::HostAllocator* allocator = nullptr;
  std::int32_t hostKind = kHostKindUnknown;
  std::int32_t runMode = 0;
  std::int16_t quickTimeState = kQuickTimeNotTried;
  double quickTimeVersion = 0.0;
  bool quickTimeVR = false;
  bool ready = true;
  std::uint32_t pumpMessage = 0;
  OffscreenSurface* smallSurface = nullptr;
  modlet::NoticeListener* paletteWatcher = nullptr;
  modlet::Symbol* symbols = nullptr;
};

StartupState state;

template <typename Face>
Face* queryHost(const Guid& iid) {
  void* out = nullptr;
  const Result r = state.callback->ops->queryInterface(state.callback, &iid, &out);
  return r == modlet::kOk ? static_cast<Face*>(out) : nullptr;
}

template <typename Face>
void releaseHost(Face*& face) {
  if (face) face->ops->release(face);
  face = nullptr;
}

void determineHostKind() {
  auto* scripting = queryHost<modlet::HostScripting>(modlet::kIidHostScripting);
  modlet::HostKindZero* kindZero = nullptr;
  if (scripting) {
    state.hostKind = kHostKindScripting;
  } else if ((kindZero = queryHost<modlet::HostKindZero>(modlet::kIidHostKindZero))) {
    state.hostKind = kHostKindZero;
  }
  GetRunMode();
  releaseHost(scripting);
  releaseHost(kindZero);
}

bool quickTimeStartedAndReadyFlag() {
  return StartQuickTime() && state.ready;
}

// Binds the host; 0 or kNotReady at the first step that fails. The ready flag follows the result.
Result bindHost(modlet::HostCallback* callback) {
  state.ready = false;
  state.callback = callback;
  callback->ops->addRef(callback);
  if (!(state.values = queryHost<modlet::HostValues>(modlet::kIidHostValues))) return modlet::kNotReady;
  if (!(state.allocator = queryHost<modlet::HostAllocator>(modlet::kIidHostAllocator)))
    return modlet::kNotReady;
  determineHostKind();
  if (!StartQuickTime()) return modlet::kNotReady;
  state.pumpMessage = msgwin::registerWindowMessage(kPumpMessageName);
  // The playback and VR callback routines are plain functions of the player code: nothing to prepare.
  qt::Rect small;
  qt::macSetRect(&small, 0, 0, 10, 10);
  if (!(state.smallSurface = CreateSurface(kSurfaceGraphicsWorld, small, 16))) return modlet::kNotReady;
  void* watcher = nullptr;
  callback->ops->createInstance(callback, &kClsidPaletteWatcher, &modlet::kIidPaletteNotice, &watcher);
  if (!(state.paletteWatcher = static_cast<modlet::NoticeListener*>(watcher))) return modlet::kNotReady;
  auto* notifier = queryHost<modlet::HostNotifier>(modlet::kIidHostNotifier);
  if (!notifier) return modlet::kNotReady;
  notifier->ops->registerListener(notifier, reinterpret_cast<modlet::Object*>(state.paletteWatcher),
                                  &modlet::kNoticePaletteChanged, 0, 0);
  releaseHost(notifier);
  state.ready = true;
  return modlet::kOk;
}

}  // namespace

void InitPlugin(modlet::HostCallback* callback) {
  if (!state.notStarted || !callback) return;
  state.notStarted = false;
  bindHost(callback);
  setSpritePlayerLink(&SharedPlayerSpriteLink());
  // The plain readiness test: the symbol table is what this step makes.
  if (quickTimeStartedAndReadyFlag()) {
    GetRunMode();
    auto* block = static_cast<modlet::Symbol*>(allocate(kSymbolCount * sizeof(modlet::Symbol)));
    state.symbols = block ? FillSymbolTable(block) : nullptr;
  }
}

bool StartQuickTime() {
  if (state.quickTimeState == kQuickTimeNotTried) {
    qt::initializeQTML(0);
    long answer = 0;
    if (qt::gestalt(qt::kGestaltQuickTime, &answer) == qt::kNoErr) {
      const int major = int(std::uint32_t(answer) >> 24 & 0xFF);
      const int minor = int(std::uint32_t(answer) >> 16 & 0xFF);
      state.quickTimeVersion = major + 0.01 * minor;
      if (major >= 3 && qt::enterMovies() == qt::kNoErr) {
        state.quickTimeVR = qt::gestalt(qt::kGestaltQuickTimeVR, nullptr) == qt::kNoErr;
        state.quickTimeState = kQuickTimeRunning;
      }
    }
  }
  if (state.quickTimeState != kQuickTimeRunning) state.quickTimeState = kQuickTimeFailed;
  return state.quickTimeState == kQuickTimeRunning;
}

bool QuickTimeReady() {
  return quickTimeStartedAndReadyFlag() && state.symbols;
}

std::int32_t GetRunMode() {
  if (state.runMode != 0) return state.runMode;
  state.runMode = kRunModeOther;
  if (state.hostKind != kHostKindScripting || !state.values) return state.runMode;
  auto* scripting = queryHost<modlet::HostScripting>(modlet::kIidHostScripting);
  if (!scripting) return state.runMode;
  modlet::HostValues* values = state.values;
  modlet::Symbol handler = 0;
  modlet::HostValue argument{};
  if (values->ops->symbolOfText(values, "Value", &handler) != modlet::kOk ||
      values->ops->fromText(values, "the RunMode", &argument) != modlet::kOk) {
    releaseHost(scripting);
    return state.runMode;
  }
  modlet::HostValue result{};
  if (scripting->ops->callHandler(scripting, handler, 1, &argument, &result) == modlet::kOk) {
    const char* text = nullptr;
    if (values->ops->toText(values, &result, &text) == modlet::kOk && text) {
      if (std::strcmp(text, "Author") == 0) state.runMode = kRunModeAuthor;
      if (std::strcmp(text, "Projector") == 0) state.runMode = kRunModeProjector;
      if (std::strcmp(text, "Plugin") == 0) state.runMode = kRunModePlugin;
    }
    values->ops->releaseValue(values, &result);
  }
  values->ops->releaseValue(values, &argument);
  releaseHost(scripting);
  return state.runMode;
}

void ShutdownPlugin() {
  if (state.quickTimeState == kQuickTimeRunning) {
    if (state.smallSurface) DestroySurface(state.smallSurface);
    state.smallSurface = nullptr;
    releaseHost(state.paletteWatcher);
    // The actors keep their sprites but lose their players; each player leaves the list as it goes.
    DetachPlayersFromActors();
    while (!MoviePlayer::AllPlayers().empty()) delete MoviePlayer::AllPlayers().front();
    UnloadProcessVrBinding();
    qt::exitMovies();
    qt::terminateQTML();
  }
  releaseHost(state.callback);
  releaseHost(state.values);
  releaseHost(state.allocator);
  state.quickTimeState = kQuickTimeNotTried;
  state.notStarted = true;
}

void FreeSymbolTable() {
  release(state.symbols);
  state.symbols = nullptr;
}

Result NotifyPaletteChanged(const Guid* notice) {
  if (!notice || !(*notice == modlet::kNoticePaletteChanged)) return modlet::kOk;
  const gdi::Hdc dc = gdi::createCompatibleDC(0);
  gdi::PaletteEntry entries[256];
  const std::uint32_t read = gdi::getSystemPaletteEntries(dc, 0, 256, entries);
  Result result = modlet::kOk;
  if (read > 0)
    ApplyPaletteToQuickTime(entries, int(read));
  else
    result = modlet::kOutOfMemory;
  gdi::deleteDC(dc);
  return result;
}

std::int32_t HostKind() {
  return state.hostKind;
}
std::int32_t RunMode() {
  return state.runMode;
}
std::int16_t QuickTimeState() {
  return state.quickTimeState;
}
double QuickTimeVersion() {
  return state.quickTimeVersion;
}
bool QuickTimeVRPresent() {
  return state.quickTimeVR;
}
std::uint32_t PumpMessage() {
  return state.pumpMessage;
}
modlet::HostCallback* SharedCallback() {
  return state.callback;
}
modlet::HostValues* SharedValues() {
  return state.values;
}
modlet::HostAllocator* SharedAllocator() {
  return state.allocator;
}
const modlet::Symbol* Symbols() {
  return state.symbols;
}
OffscreenSurface* SmallSurface() {
  return state.smallSurface;
}

void ResetLibraryStateForTests() {
  state = StartupState{};
}

}  // namespace cinebox

/*
 * Holds the library's one PluginContext and PluginStartup, the only class that writes it.
 * InitPlugin binds the host once: it takes a reference on the callback, queries the values and
 * allocator interfaces, decides the host kind and run mode, starts QuickTime, registers the pump
 * message, makes a 10 by 10 surface and registers a palette watcher with the host notifier. It
 * then links sprites to the shared player link and, only when all of that succeeded, fills the
 * symbol table. The start-up class's shutdown slot calls FreeSymbolTable and then ShutdownPlugin.
 * ShutdownPlugin undoes the QuickTime side, releases the host interfaces and clears the start
 * flags, so a later InitPlugin runs again.
 */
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

// bindHost registers this as a window message, and the number the system gives is kept as
// pumpMessage_.
constexpr const char* kPumpMessageName = "QTMLModletPumpMessage";

// Plugin() returns this object, and ResetLibraryStateForTests overwrites it with a default one.
PluginContext context;

}  // namespace

// The writer of the library's context: start-up binds the host and starts QuickTime, shutdown lets
// them go.
class PluginStartup {
 public:
  template <typename Face>
  static Face* queryHost(const Guid& iid) {
    void* out = nullptr;
    // Needs callback_ to be set, which bindHost does first. Failure gives null; success gives a
    // reference that releaseHost gives back.
    const Result r = context.callback_->ops->queryInterface(context.callback_, &iid, &out);
    return r == modlet::kOk ? static_cast<Face*>(out) : nullptr;
  }

  template <typename Face>
  static void releaseHost(Face*& face) {
    // Also clears the pointer, so releasing twice does nothing.
    if (face) face->ops->release(face);
    face = nullptr;
  }

  static void determineHostKind() {
    auto* scripting = queryHost<modlet::HostScripting>(modlet::kIidHostScripting);
    modlet::HostKindZero* kindZero = nullptr;
    // The scripting interface wins. The other interface is asked for only when scripting is
    // absent, and with neither the kind keeps its earlier value.
    if (scripting) {
      context.hostKind_ = kHostKindScripting;
    } else if ((kindZero = queryHost<modlet::HostKindZero>(modlet::kIidHostKindZero))) {
      context.hostKind_ = kHostKindZero;
    }
    // askRunMode asks only scripting hosts and caches its answer, so later calls return this one.
    context.askRunMode();
    releaseHost(scripting);
    releaseHost(kindZero);
  }

  // Can start QuickTime as a side effect. It is true only when QuickTime runs and bindHost reached
  // its end.
  static bool quickTimeStartedAndReadyFlag() { return startQuickTime() && context.ready_; }

  // Binds the host; 0 or kNotReady at the first step that fails. The ready flag follows the result.
  static Result bindHost(modlet::HostCallback* callback) {
    // Cleared first, so a return at any failing step leaves the context not ready. init ignores
    // the returned code and reads this flag instead.
    context.ready_ = false;
    context.callback_ = callback;
    // shutDown gives this reference back.
    callback->ops->addRef(callback);
    if (!(context.values_ = queryHost<modlet::HostValues>(modlet::kIidHostValues))) return modlet::kNotReady;
    if (!(context.allocator_ = queryHost<modlet::HostAllocator>(modlet::kIidHostAllocator)))
      return modlet::kNotReady;
    determineHostKind();
    // A failed start also skips the steps after it, so no surface or palette watcher is made.
    if (!startQuickTime()) return modlet::kNotReady;
    context.pumpMessage_ = msgwin::registerWindowMessage(kPumpMessageName);
    // The playback and VR callback routines are plain functions of the player code: nothing to prepare.
    qt::Rect small;
    qt::macSetRect(&small, 0, 0, 10, 10);
    if (!(context.smallSurface_ = CreateSurface(context, kSurfaceGraphicsWorld, small, 16)))
      return modlet::kNotReady;
    void* watcher = nullptr;
    // The palette watcher is this library's own class, created through the host. Its notice
    // interface is registered for palette changes and kept until shutDown, while the notifier is
    // released at once.
    callback->ops->createInstance(callback, &kClsidPaletteWatcher, &modlet::kIidPaletteNotice, &watcher);
    if (!(context.paletteWatcher_ = static_cast<modlet::NoticeListener*>(watcher))) return modlet::kNotReady;
    auto* notifier = queryHost<modlet::HostNotifier>(modlet::kIidHostNotifier);
    if (!notifier) return modlet::kNotReady;
    notifier->ops->registerListener(notifier, reinterpret_cast<modlet::Object*>(context.paletteWatcher_),
                                    &modlet::kNoticePaletteChanged, 0, 0);
    releaseHost(notifier);
    context.ready_ = true;
    return modlet::kOk;
  }

  static void init(modlet::HostCallback* callback) {
    // A null callback returns without marking the start, so a later call with a callback still
    // runs it.
    if (!context.notStarted_ || !callback) return;
    context.notStarted_ = false;
    bindHost(callback);
    // Runs even when binding failed.
    setSpritePlayerLink(&SharedPlayerSpriteLink(context));
    // The plain readiness test: the symbol table is what this step makes.
    if (quickTimeStartedAndReadyFlag()) {
      context.askRunMode();
      auto* block =
          static_cast<modlet::Symbol*>(allocate(context.allocator_, kSymbolCount * sizeof(modlet::Symbol)));
      // A failed allocation leaves no table, and quickTimeReady then stays false.
      context.symbols_ = block ? FillSymbolTable(context.values_, block) : nullptr;
    }
  }

  static bool startQuickTime() {
    // One attempt per load: afterwards the state is Running or Failed, and only shutDown puts it
    // back to NotTried.
    if (context.quickTimeState_ == kQuickTimeNotTried) {
      qt::initializeQTML(0);
      long answer = 0;
      if (qt::gestalt(qt::kGestaltQuickTime, &answer) == qt::kNoErr) {
        const int major = int(std::uint32_t(answer) >> 24 & 0xFF);
        const int minor = int(std::uint32_t(answer) >> 16 & 0xFF);
        // The top byte is the major version and the next byte the minor: bytes 3 and 2 give 3.02.
        // The version is kept even when the start then fails.
        context.quickTimeVersion_ = major + 0.01 * minor;
        // Below major 3, or when enterMovies fails, the next step sets the state to Failed.
        if (major >= 3 && qt::enterMovies() == qt::kNoErr) {
          context.quickTimeVR_ = qt::gestalt(qt::kGestaltQuickTimeVR, nullptr) == qt::kNoErr;
          context.quickTimeState_ = kQuickTimeRunning;
        }
      }
    }
    if (context.quickTimeState_ != kQuickTimeRunning) context.quickTimeState_ = kQuickTimeFailed;
    return context.quickTimeState_ == kQuickTimeRunning;
  }

  static void shutDown() {
    // The QuickTime side is torn down only when it runs; the host interfaces are released in every
    // case.
    if (context.quickTimeState_ == kQuickTimeRunning) {
      if (context.smallSurface_) DestroySurface(context, context.smallSurface_);
      context.smallSurface_ = nullptr;
      releaseHost(context.paletteWatcher_);
      // The actors keep their sprites but lose their players; each player leaves the list as it goes.
      DetachPlayersFromActors();
      while (!MoviePlayer::AllPlayers().empty()) delete MoviePlayer::AllPlayers().front();
      UnloadProcessVrBinding();
      // Movies end after every player and the VR binding are gone, and QTML ends last.
      qt::exitMovies();
      qt::terminateQTML();
    }
    releaseHost(context.callback_);
    releaseHost(context.values_);
    releaseHost(context.allocator_);
    // Both flags go back, so the next InitPlugin binds and starts again.
    context.quickTimeState_ = kQuickTimeNotTried;
    context.notStarted_ = true;
  }

  static void freeSymbolTable() {
    // Must run before shutDown, which releases and clears allocator_.
    release(context.allocator_, context.symbols_);
    context.symbols_ = nullptr;
  }
};

void InitPlugin(modlet::HostCallback* callback) {
  PluginStartup::init(callback);
}

bool StartQuickTime() {
  return PluginStartup::startQuickTime();
}

void ShutdownPlugin() {
  PluginStartup::shutDown();
}

void FreeSymbolTable() {
  PluginStartup::freeSymbolTable();
}

Result NotifyPaletteChanged(const Guid* notice) {
  // Any other notice returns kOk and does nothing.
  if (!notice || !(*notice == modlet::kNoticePaletteChanged)) return modlet::kOk;
  const gdi::Hdc dc = gdi::createCompatibleDC(0);
  gdi::PaletteEntry entries[256];
  const std::uint32_t read = gdi::getSystemPaletteEntries(dc, 0, 256, entries);
  Result result = modlet::kOk;
  // Up to 256 system palette entries are read through a memory DC. Reading none gives
  // kOutOfMemory, and the DC is deleted on both paths.
  if (read > 0)
    ApplyPaletteToQuickTime(entries, int(read));
  else
    result = modlet::kOutOfMemory;
  gdi::deleteDC(dc);
  return result;
}

bool PluginContext::quickTimeReady() {
  // May start QuickTime. Returns false without a symbol table, even when QuickTime runs.
  return PluginStartup::quickTimeStartedAndReadyFlag() && symbols_;
}

std::int32_t PluginContext::askRunMode() {
  if (runMode_ != 0) return runMode_;
  // Set before asking, so any failed step below caches Other and the host is asked only once.
  runMode_ = kRunModeOther;
  if (hostKind_ != kHostKindScripting || !values_) return runMode_;
  auto* scripting = PluginStartup::queryHost<modlet::HostScripting>(modlet::kIidHostScripting);
  if (!scripting) return runMode_;
  modlet::HostValues* values = values_;
  modlet::Symbol handler = 0;
  modlet::HostValue argument{};
  if (values->ops->symbolOfText(values, "Value", &handler) != modlet::kOk ||
      values->ops->fromText(values, "the RunMode", &argument) != modlet::kOk) {
    PluginStartup::releaseHost(scripting);
    return runMode_;
  }
  modlet::HostValue result{};
  if (scripting->ops->callHandler(scripting, handler, 1, &argument, &result) == modlet::kOk) {
    const char* text = nullptr;
    if (values->ops->toText(values, &result, &text) == modlet::kOk && text) {
      // Only these three exact texts change the mode; any other answer stays Other.
      if (std::strcmp(text, "Author") == 0) runMode_ = kRunModeAuthor;
      if (std::strcmp(text, "Projector") == 0) runMode_ = kRunModeProjector;
      if (std::strcmp(text, "Plugin") == 0) runMode_ = kRunModePlugin;
    }
    values->ops->releaseValue(values, &result);
  }
  values->ops->releaseValue(values, &argument);
  PluginStartup::releaseHost(scripting);
  return runMode_;
}

PluginContext& Plugin() {
  return context;
}

void ResetLibraryStateForTests() {
  // Assigns a default context over the old one; nothing the old one held is released.
  context = PluginContext{};
}

}  // namespace cinebox

// The start-up class LifetimeKeeper and the palette class PaletteWatcher.
#include "frame/classes.h"
#include "frame/startup.h"

namespace cinebox {

namespace {

// The nothing slot's operation accepts the call and its argument and ignores them.
void doNothing(modlet::StartupSlot*, std::uintptr_t) {}

void shutDown(modlet::StartupSlot*, std::uintptr_t) {
  // The table is freed first, because ShutdownPlugin releases the allocator it is freed with.
  FreeSymbolTable();
  ShutdownPlugin();
}

const modlet::StartupSlotOps kNothingOps = {commonQuery, commonAddRef, commonRelease, doNothing};
const modlet::StartupSlotOps kShutdownOps = {commonQuery, commonAddRef, commonRelease, shutDown};
// The load interface has only the common object operations.
const modlet::ObjectOps kLoadOps = {commonQuery, commonAddRef, commonRelease};

const InterfaceKind kNothingKind{&kNothingOps, sizeof(InterfaceObject), nullptr};
const InterfaceKind kShutdownKind{&kShutdownOps, sizeof(InterfaceObject), nullptr};
const InterfaceKind kLoadKind{&kLoadOps, sizeof(InterfaceObject), nullptr};

std::int32_t startQuickTime(modlet::PaletteStart*) {
  // Returns 1 while QuickTime runs and 0 when it cannot start; the first call may start it.
  return StartQuickTime() ? 1 : 0;
}

// Both extra arguments are unused; the notice alone decides what happens.
Result notify(modlet::NoticeListener*, const Guid* notice, std::uintptr_t, std::uintptr_t) {
  return NotifyPaletteChanged(notice);
}

const modlet::PaletteStartOps kPaletteStartOps = {commonQuery, commonAddRef, commonRelease, startQuickTime};
const modlet::NoticeListenerOps kPaletteNoticeOps = {commonQuery, commonAddRef, commonRelease, notify};
const InterfaceKind kPaletteStartKind{&kPaletteStartOps, sizeof(InterfaceObject), nullptr};
const InterfaceKind kPaletteNoticeKind{&kPaletteNoticeOps, sizeof(InterfaceObject), nullptr};

}  // namespace

const ClassEntry& lifetimeKeeperClass() {
  // The interface order here is nothing, shutdown, load. A lookup without a class filter finds the
  // first class that lists the interface.
  static const InterfaceEntry interfaces[] = {
      {modlet::kIidStartupNothing, createInterface<kNothingKind>},
      {modlet::kIidStartupShutdown, createInterface<kShutdownKind>},
      {modlet::kIidStartupLoad, createInterface<kLoadKind>},
  };
  static const ClassEntry entry{
      kClsidLifetimeKeeper, sizeof(InstanceHeader), createNothing, destroyNothing, interfaces, 3};
  return entry;
}

const ClassEntry& paletteWatcherClass() {
  static const InterfaceEntry interfaces[] = {
      {modlet::kIidPaletteStart, createInterface<kPaletteStartKind>},
      {modlet::kIidPaletteNotice, createInterface<kPaletteNoticeKind>},
  };
  // bindHost creates this class through the host and keeps its notice interface.
  static const ClassEntry entry{
      kClsidPaletteWatcher, sizeof(InstanceHeader), createNothing, destroyNothing, interfaces, 2};
  return entry;
}

}  // namespace cinebox

// What the started plug-in shares with all its parts: the host interfaces start-up bound, what it
// learnt of the host and of QuickTime, the symbol table and a small offscreen surface. Start-up
// (startup.cpp) is its one writer. The library has one; the entry points the host calls fetch it
// with Plugin() and hand it to the objects they make, which keep it.
#pragma once

#include <cstdint>

#include <host/modlet_abi.h>

#include "frame/host_kind.h"
#include "frame/symbol_table.h"

namespace cinebox {

struct OffscreenSurface;

inline constexpr std::int16_t kQuickTimeNotTried = 0;
inline constexpr std::int16_t kQuickTimeRunning = 1;
inline constexpr std::int16_t kQuickTimeFailed = 2;

class PluginContext {
 public:
  std::int32_t hostKind() const { return hostKind_; }
  // 0 until asked (askRunMode).
  std::int32_t runMode() const { return runMode_; }
  std::int16_t quickTimeState() const { return quickTimeState_; }
  double quickTimeVersion() const { return quickTimeVersion_; }
  bool quickTimeVRPresent() const { return quickTimeVR_; }
  std::uint32_t pumpMessage() const { return pumpMessage_; }
  modlet::HostCallback* callback() const { return callback_; }
  modlet::HostValues* values() const { return values_; }
  modlet::HostAllocator* allocator() const { return allocator_; }
  // Null until start-up built it.
  const modlet::Symbol* symbols() const { return symbols_; }
  OffscreenSurface* smallSurface() const { return smallSurface_; }
  // The host's symbol of a table name; 0 without a table.
  modlet::Symbol symbol(SymbolIndex index) const { return symbols_ ? symbols_[index] : 0; }
  // The symbol is the table's name `index` (never without a table, never symbol 0).
  bool isSymbol(modlet::Symbol symbol, SymbolIndex index) const {
    return symbols_ && symbol != 0 && symbol == symbols_[index];
  }

  // What every QuickTime-using operation asks first: QuickTime runs (it is started when it was
  // not tried yet), the host is bound and the symbol table exists.
  bool quickTimeReady();
  // The host's run mode, asked of the host the first time.
  std::int32_t askRunMode();

 private:
  friend class PluginStartup;

  bool notStarted_ = true;
  modlet::HostCallback* callback_ = nullptr;
  modlet::HostValues* values_ = nullptr;
  modlet::HostAllocator* allocator_ = nullptr;
  std::int32_t hostKind_ = kHostKindUnknown;
  std::int32_t runMode_ = 0;
  std::int16_t quickTimeState_ = kQuickTimeNotTried;
  double quickTimeVersion_ = 0.0;
  bool quickTimeVR_ = false;
  bool ready_ = true;
  std::uint32_t pumpMessage_ = 0;
  OffscreenSurface* smallSurface_ = nullptr;
  modlet::NoticeListener* paletteWatcher_ = nullptr;
  modlet::Symbol* symbols_ = nullptr;
};

// The loaded library's context, for the entry points the host calls.
PluginContext& Plugin();

}  // namespace cinebox

// The events QuickTime and QuickTime VR raise for scripts: ten slots in a ring, so at most nine
// wait at once. Every operation holds the queue's QuickTime mutex, because the procedures that add
// run while QuickTime services the movie and the host's thread drains.
#pragma once

#include <array>
#include <cstdint>

#include "quicktime/qtml.h"

namespace cinebox {

enum PlayerEventKind : int32_t {
  kHotSpotEnterEvent = 0,
  kHotSpotExitEvent = 1,
  kHotSpotTriggerEvent = 2,
  kViewMovedEvent = 3,
  kNodeEnterEvent = 4,
  kNodeExitEvent = 5,
  kCueEvent = 7,
};

struct PlayerEvent {
  int32_t kind = 0, a = 0, b = 0;
  friend bool operator==(const PlayerEvent&, const PlayerEvent&) = default;
};

class PlayerEventQueue {
 public:
  PlayerEventQueue();
  ~PlayerEventQueue();
  PlayerEventQueue(const PlayerEventQueue&) = delete;
  PlayerEventQueue& operator=(const PlayerEventQueue&) = delete;

  // 0, or 0x80040014 when the queue is full and the event was dropped.
  int32_t add(const PlayerEvent& event);
  // 0, or 0x80040014 when the queue is empty.
  int32_t remove(PlayerEvent& event);
  // Looks at the unread events only.
  bool isQueued(int32_t kind) const;
  bool empty() const;

 private:
  static constexpr int kCapacity = 10;
  class Hold;
  std::array<PlayerEvent, kCapacity> slots_{};
  int write_ = 0, read_ = 0;
  qt::QTMLMutex mutex_;
};

}  // namespace cinebox

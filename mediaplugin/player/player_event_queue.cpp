/*
 * A mutex-guarded ring of ten event slots. One slot always stays empty so that full and empty
 * differ, and write_ == read_ means empty.
 */
#include "player/player_event_queue.h"

namespace cinebox {
namespace {
constexpr int32_t kQueueRefused = int32_t(0x80040014);
}

// The guard grabs the mutex on construction and returns it on destruction, so every return path
// releases it.
class PlayerEventQueue::Hold {
 public:
  explicit Hold(qt::QTMLMutex mutex) : mutex_(mutex) { qt::qtmlGrabMutex(mutex_); }
  ~Hold() { qt::qtmlReturnMutex(mutex_); }

 private:
  qt::QTMLMutex mutex_;
};

PlayerEventQueue::PlayerEventQueue() : mutex_(qt::qtmlCreateMutex()) {}

PlayerEventQueue::~PlayerEventQueue() {
  qt::qtmlDestroyMutex(mutex_);
}

int32_t PlayerEventQueue::add(const PlayerEvent& event) {
  Hold hold(mutex_);
  int next = (write_ + 1) % kCapacity;
  // With read_ at 0 and write_ at 9, next is 0, so a tenth waiting event is refused.
  if (next == read_) return kQueueRefused;
  slots_[size_t(write_)] = event;
  write_ = next;
  return 0;
}

int32_t PlayerEventQueue::remove(PlayerEvent& event) {
  Hold hold(mutex_);
  if (read_ == write_) return kQueueRefused;
  event = slots_[size_t(read_)];
  read_ = (read_ + 1) % kCapacity;
  return 0;
}

bool PlayerEventQueue::isQueued(int32_t kind) const {
  Hold hold(mutex_);
  // Walks from the oldest unread event to the newest, wrapping at the end.
  for (int at = read_; at != write_; at = (at + 1) % kCapacity)
    if (slots_[size_t(at)].kind == kind) return true;
  return false;
}

bool PlayerEventQueue::empty() const {
  Hold hold(mutex_);
  return read_ == write_;
}

}  // namespace cinebox

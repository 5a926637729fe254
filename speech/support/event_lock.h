// The program's own changes to its controls: while an EventLock is held, the change handlers of
// the controls the program sets see that no user made the change, and leave it alone.
#pragma once

#include <cstdint>

class ControlEvents {
 public:
  bool locked() const { return lockCount_ > 0; }

 private:
  friend class EventLock;
  uint8_t lockCount_ = 0;
};

// Locks the control events for its scope; locks nest.
class EventLock {
 public:
  explicit EventLock(ControlEvents& events) : events_(events) { ++events_.lockCount_; }
  ~EventLock() { --events_.lockCount_; }
  EventLock(const EventLock&) = delete;
  EventLock& operator=(const EventLock&) = delete;

 private:
  ControlEvents& events_;
};

// The clock seam: everything that asks for the time goes through core::clock(), so tests can
// install a FakeClock and step time exactly.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace core {

class Clock {
 public:
  virtual ~Clock() = default;
  // Wall-clock time.
  virtual std::chrono::system_clock::time_point now() const = 0;
  // A steady count of milliseconds that never goes back; its origin means nothing.
  virtual std::chrono::milliseconds steady() const = 0;

  // Seconds since local midnight, with fractions (the shape timed waits and seeds count in).
  double secondsSinceMidnight() const;
};

class SystemClock : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override;
  std::chrono::milliseconds steady() const override;
};

// Time stands still until a test moves it; both readings move together. Moved by one thread, it
// may be read by others (the audio mixer follows it).
class FakeClock : public Clock {
 public:
  explicit FakeClock(std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point{})
      : now_(start) {}
  std::chrono::system_clock::time_point now() const override { return now_.load(); }
  std::chrono::milliseconds steady() const override { return steady_.load(); }
  void advance(std::chrono::milliseconds by) {
    now_.store(now_.load() + by);
    steady_.store(steady_.load() + by);
  }
  void setNow(std::chrono::system_clock::time_point at) { now_.store(at); }

 private:
  std::atomic<std::chrono::system_clock::time_point> now_;
  std::atomic<std::chrono::milliseconds> steady_{std::chrono::milliseconds(0)};
};

// The clock in use (a SystemClock unless a test installed another).
Clock& clock();
// Installs `replacement` (not owned; nullptr restores the system clock) and returns the previous one.
// It returns only once no readSteady() on another thread is still inside the clock it replaced, so
// the caller may then destroy that clock.
Clock* setClock(Clock* replacement);

// The steady reading of the clock in use, and which clock gave it, for readers on other threads
// (the audio mixer follows the clock while a test or the demo host replaces it).
struct SteadyReading {
  const Clock* clock;
  std::chrono::milliseconds ms;
};
SteadyReading readSteady();

}  // namespace core

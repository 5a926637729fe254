/*
 * The process-wide clock sits behind a seam that a test may replace. Installing takes an exclusive
 * lock and a steady reading a shared one, so a steady reading and the clock it names come from the
 * same clock.
 */
#include "core/clock.h"

#include "core/seam.h"

#include <ctime>
#include <mutex>
#include <shared_mutex>

namespace core {
namespace {

Seam<Clock, SystemClock>& seam() {
  static Seam<Clock, SystemClock> instance;
  return instance;
}

// Held shared while another thread reads the clock, exclusively while it is replaced.
std::shared_mutex& replacing() {
  static std::shared_mutex mutex;
  return mutex;
}

}  // namespace

double Clock::secondsSinceMidnight() const {
  // Local hour, minute and second plus the part of now past the whole second: at 01:02:03.25 this
  // gives 3600 + 120 + 3 + 0.25 = 3723.25.
  auto at = now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto whole = std::chrono::system_clock::from_time_t(seconds);
  double fraction = std::chrono::duration<double>(at - whole).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

std::chrono::system_clock::time_point SystemClock::now() const {
  return std::chrono::system_clock::now();
}

std::chrono::milliseconds SystemClock::steady() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

Clock& clock() {
  // Unlike readSteady, this takes no lock.
  return seam().get();
}

Clock* setClock(Clock* replacement) {
  std::unique_lock lock(replacing());
  return seam().install(replacement);
}

SteadyReading readSteady() {
  std::shared_lock lock(replacing());
  const Clock& current = seam().get();
  return {&current, current.steady()};
}

}  // namespace core

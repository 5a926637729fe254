/*
 * The language builds both statics once, on the first call, even under threads. The seed mixes
 * three random_device draws with the low and high halves of the steady clock.
 */
#include "mail_random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace smtp {

std::uint64_t mailRandom() {
  static std::mutex mutex;
  static std::mt19937_64 engine = [] {
    std::random_device device;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::seed_seq seed{device(), device(), device(), static_cast<unsigned>(now),
                       static_cast<unsigned>(now >> 32)};
    return std::mt19937_64(seed);
  }();
  std::lock_guard lock(mutex);
  return engine();
}

}  // namespace smtp

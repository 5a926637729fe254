/*
 * Serves random numbers through a replaceable source: random() returns the one setRandom
 * installed, else the SystemRandom default.
 */
#include "core/random.h"

#include "core/seam.h"

#include "core/clock.h"

namespace core {
namespace {

Seam<RandomSource, SystemRandom>& seam() {
  static Seam<RandomSource, SystemRandom> instance;
  return instance;
}

}  // namespace

double SystemRandom::next() {
  // uniform_real_distribution gives values in [0, 1).
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
}

void SystemRandom::seedFromClock() {
  seed(static_cast<uint64_t>(clock().now().time_since_epoch().count()) ^
       static_cast<uint64_t>(clock().steady().count()));
}

double FakeRandom::next() {
  // Queued numbers come out first, in order; after that fallback_ is returned every time.
  if (queue_.empty()) return fallback_;
  double number = queue_.front();
  queue_.pop_front();
  return number;
}

RandomSource& random() {
  return seam().get();
}

RandomSource* setRandom(RandomSource* replacement) {
  return seam().install(replacement);
}

}  // namespace core

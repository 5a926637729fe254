#include "core/random.h"

#include "core/clock.h"

namespace core {
namespace {

RandomSource*& installedRandom() {
  static RandomSource* installed = nullptr;
  return installed;
}

}  // namespace

double SystemRandom::next() {
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
}

void SystemRandom::seedFromClock() {
  seed(static_cast<uint64_t>(clock().now().time_since_epoch().count()) ^
       static_cast<uint64_t>(clock().steady().count()));
}

double FakeRandom::next() {
  if (queue_.empty()) return fallback_;
  double number = queue_.front();
  queue_.pop_front();
  return number;
}

RandomSource& random() {
  static SystemRandom system;
  RandomSource* installed = installedRandom();
  return installed ? *installed : system;
}

RandomSource* setRandom(RandomSource* replacement) {
  RandomSource* previous = &random();
  installedRandom() = replacement;
  return previous;
}

}  // namespace core

// The random-number seam: the program draws uniform numbers in [0, 1) from core::random(), seeded
// once at start-up from the clock; tests install a FakeRandom with the numbers they want.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <random>

namespace core {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // The next number, 0 <= r < 1.
  virtual double next() = 0;
  virtual void seed(uint64_t seed) = 0;
};

class SystemRandom : public RandomSource {
 public:
  double next() override;
  void seed(uint64_t seed) override { engine_.seed(seed); }
  // Seeds from the clock in use, as the program does once at start-up.
  void seedFromClock();

 private:
  std::mt19937_64 engine_{5489u};
};

// Hands out the queued numbers in order, then `fallback` for ever.
class FakeRandom : public RandomSource {
 public:
  FakeRandom(std::initializer_list<double> numbers = {}, double fallback = 0.0)
      : queue_(numbers), fallback_(fallback) {}
  double next() override;
  void seed(uint64_t seed) override { lastSeed = seed; }
  void push(double number) { queue_.push_back(number); }

  uint64_t lastSeed = 0;

 private:
  std::deque<double> queue_;
  double fallback_;
};

RandomSource& random();
// Installs `replacement` (not owned; nullptr restores the real generator); returns the previous one.
RandomSource* setRandom(RandomSource* replacement);

}  // namespace core

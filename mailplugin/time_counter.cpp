/*
 * Counts down from TimeOut once per timer tick after Start and sets Expired at zero; Stop only
 * halts the ticks.
 */
#include "time_counter.h"

namespace smtp {

TTimeCounter::TTimeCounter(QObject* parent) : QObject(parent) {
  timer_.setInterval(1000);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

void TTimeCounter::Start() {
  // Start resets the count but leaves Expired as it was.
  remaining_ = TimeOut;
  timer_.start();
}

void TTimeCounter::Stop() {
  timer_.stop();
}

void TTimeCounter::tick() {
  --remaining_;
  if (remaining_ <= 0) Expired = true;
}

}  // namespace smtp

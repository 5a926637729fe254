// The countdown behind every wait limit: once started it ticks every second (while the owner pumps
// messages) and sets Expired when TimeOut ticks have passed. The flag stays set until cleared.
#pragma once

#include <QObject>
#include <QTimer>

namespace smtp {

class TTimeCounter : public QObject {
 public:
  explicit TTimeCounter(QObject* parent = nullptr);

  void Start();
  void Stop();

  int TimeOut = 60;  // seconds (ticks)
  bool Expired = false;
  int remaining() const { return remaining_; }

  // Length of one tick; tests shorten it so that a timeout of n seconds passes in n ticks of
  // a few milliseconds.
  void setTickInterval(int milliseconds) { timer_.setInterval(milliseconds); }
  int tickInterval() const { return timer_.interval(); }
  bool active() const { return timer_.isActive(); }

 private:
  void tick();

  QTimer timer_;
  int remaining_ = 0;
};

}  // namespace smtp

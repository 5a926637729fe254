#include "core/event_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace core {

void processEventsWaitingAtMost(int maxWaitMs) {
  // A timer of its own wakes the wait: the caller's timers may be unable to fire (a wait inside
  // a timer's own timeout) or stopped by the events just processed.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(std::max(0, maxWaitMs));
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace core

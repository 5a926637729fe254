#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include "msgwin/msgwin.h"

namespace msgwin {

void processMessages() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void waitMessage(int timeoutMs) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return;
  // The timer bounds the wait: its expiry is itself an event that ends it.
  QTimer limit;
  limit.setSingleShot(true);
  limit.start(timeoutMs < 0 ? 0 : timeoutMs);
  dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace msgwin

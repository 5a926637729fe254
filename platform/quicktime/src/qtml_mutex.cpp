/*
 * Gives opaque handles to recursive mutexes: one thread may grab a mutex again and must return it
 * as often. Grab and return ignore null handles.
 */
#include <mutex>

#include "quicktime/qtml.h"

namespace qt {

struct QTMLMutexRecord {
  std::recursive_mutex mutex;
};

QTMLMutex qtmlCreateMutex() {
  return new QTMLMutexRecord;
}
void qtmlDestroyMutex(QTMLMutex mutex) {
  delete mutex;
}
void qtmlGrabMutex(QTMLMutex mutex) {
  if (mutex) mutex->mutex.lock();
}
void qtmlReturnMutex(QTMLMutex mutex) {
  if (mutex) mutex->mutex.unlock();
}

}  // namespace qt

#include "core/event_wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "event_loop_fixture.h"

namespace core {
namespace {

using EventWait = EventLoopTest;

TEST_F(EventWait, EndsAfterItsLimitWhenNoEventComes) {
  // Only a wait that does not end by itself lasts this long: the limit turns a hang into a failure.
  bool limitReached = false;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [&] { limitReached = true; });
  limit.start(30000);
  processEventsWaitingAtMost(10);
  EXPECT_FALSE(limitReached);
}

TEST_F(EventWait, DealsWithThePendingEventsWithoutWaiting) {
  bool dealtWith = false;
  QMetaObject::invokeMethod(
      &app_, [&] { dealtWith = true; }, Qt::QueuedConnection);
  processEventsWaitingAtMost(30000);
  EXPECT_TRUE(dealtWith);
}

}  // namespace
}  // namespace core

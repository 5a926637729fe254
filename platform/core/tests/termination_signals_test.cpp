#include "core/termination_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <vector>

namespace core {
namespace {

class TerminationSignalsTest : public ::testing::TestWithParam<int> {
 protected:
  // The notifier needs an event loop of the thread.
  int argc_ = 1;
  char name_[8] = "signals";
  char* argv_[1] = {name_};
  QCoreApplication app_{argc_, argv_};
};

TEST_P(TerminationSignalsTest, TheFirstSignalArrivesAsACallAndTheSecondEndsTheProcess) {
  const int signalNumber = GetParam();
  EXPECT_EXIT(
      {
        std::vector<int> received;
        TerminationSignals watch([&](int number) { received.push_back(number); });
        ::raise(signalNumber);
        QElapsedTimer waited;
        waited.start();
        while (received.empty() && waited.elapsed() < 5000) QCoreApplication::processEvents();
        if (received != std::vector<int>{signalNumber}) _exit(3);
        ::raise(signalNumber);  // the handler is back to the default
        _exit(4);
      },
      ::testing::KilledBySignal(signalNumber), "");
}

TEST_P(TerminationSignalsTest, EndingByDefaultEndsByThatSignal) {
  const int signalNumber = GetParam();
  EXPECT_EXIT(
      {
        TerminationSignals watch([](int) {});
        TerminationSignals::endByDefault(signalNumber);
        _exit(4);
      },
      ::testing::KilledBySignal(signalNumber), "");
}

TEST_P(TerminationSignalsTest, AfterTheWatchTheDefaultIsBack) {
  const int signalNumber = GetParam();
  EXPECT_EXIT(
      {
        { TerminationSignals watch([](int) { _exit(5); }); }
        ::raise(signalNumber);
        _exit(4);
      },
      ::testing::KilledBySignal(signalNumber), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, ::testing::Values(SIGINT, SIGTERM));

}  // namespace
}  // namespace core

#include "core/termination_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <vector>

#include "event_loop_fixture.h"

namespace core {
namespace {

// The notifier needs an event loop of the thread.
class TerminationSignalsRepeatTest : public EventLoopTest {};

class TerminationSignalsTest : public TerminationSignalsRepeatTest,
                               public ::testing::WithParamInterface<int> {};

// Waits, events processed, until `received` holds `count` signals; a generous limit only.
bool receivedWithin(const std::vector<int>& received, size_t count) {
  QElapsedTimer waited;
  waited.start();
  while (received.size() < count && waited.elapsed() < 60000) QCoreApplication::processEvents();
  return received.size() == count;
}

TEST_P(TerminationSignalsTest, TheFirstSignalArrivesAsACall) {
  const int signalNumber = GetParam();
  EXPECT_EXIT(
      {
        std::vector<int> received;
        TerminationSignals watch([&](int number) { received.push_back(number); });
        ::raise(signalNumber);
        if (!receivedWithin(received, 1) || received != std::vector<int>{signalNumber}) _exit(3);
        _exit(4);
      },
      ::testing::ExitedWithCode(4), "");
}

TEST_F(TerminationSignalsRepeatTest, ASecondSigintEndsTheProcess) {
  EXPECT_EXIT(
      {
        std::vector<int> received;
        TerminationSignals watch([&](int number) { received.push_back(number); });
        ::raise(SIGINT);
        if (!receivedWithin(received, 1)) _exit(3);
        ::raise(SIGINT);  // the handler is back to the default
        _exit(4);
      },
      ::testing::KilledBySignal(SIGINT), "");
}

// `timeout` and systemd send SIGTERM more than once, and a hang-up may follow a SIGTERM: each
// arrives as a call, none ends the process.
class TerminationSignalsStayCaughtTest : public TerminationSignalsRepeatTest,
                                         public ::testing::WithParamInterface<int> {};

TEST_P(TerminationSignalsStayCaughtTest, RepeatedSignalsAllArriveAsCalls) {
  const int signalNumber = GetParam();
  EXPECT_EXIT(
      {
        std::vector<int> received;
        TerminationSignals watch([&](int number) { received.push_back(number); });
        ::raise(signalNumber);
        ::raise(signalNumber);
        if (!receivedWithin(received, 2)) _exit(3);
        ::raise(signalNumber);
        if (!receivedWithin(received, 3)) _exit(3);
        _exit(4);
      },
      ::testing::ExitedWithCode(4), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsStayCaughtTest, ::testing::Values(SIGTERM, SIGHUP));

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
        {
          TerminationSignals watch([](int) { _exit(5); });
        }
        ::raise(signalNumber);
        _exit(4);
      },
      ::testing::KilledBySignal(signalNumber), "");
}

// The program ends in order on the first SIGTERM or SIGHUP: the same sent again after the watch
// went (`timeout` sends two) does not cut its last steps short. A second Ctrl+C still ends it.
TEST_P(TerminationSignalsTest, AfterAHandledSignalTheWatchLeavesARepeatedOneToTheOrderlyEnd) {
  const int signalNumber = GetParam();
  const auto ending = [signalNumber] {
    std::vector<int> received;
    {
      TerminationSignals watch([&](int number) { received.push_back(number); });
      ::raise(signalNumber);
      if (!receivedWithin(received, 1)) _exit(3);
    }
    ::raise(signalNumber);
    _exit(4);
  };
  if (signalNumber == SIGINT)
    EXPECT_EXIT(ending(), ::testing::KilledBySignal(SIGINT), "");
  else
    EXPECT_EXIT(ending(), ::testing::ExitedWithCode(4), "");
}

// A thread busy with work it cannot leave for the event loop (a render's line) sees the signal's
// flag at once, and has the signal handed on before its next step: once, not again by the loop.
TEST_P(TerminationSignalsTest, ABusyThreadSeesTheSignalAndHasItHandedOnBeforeItsNextStep) {
  const int signalNumber = GetParam();
  EXPECT_EXIT(
      {
        std::vector<int> received;
        TerminationSignals watch([&](int number) { received.push_back(number); });
        if (TerminationSignals::arrived()) _exit(3);
        TerminationSignals::deliverPending();  // nothing arrived: nothing handed on
        if (!received.empty()) _exit(3);
        ::raise(signalNumber);
        if (!TerminationSignals::arrived()) _exit(5);
        TerminationSignals::deliverPending();
        if (received != std::vector<int>{signalNumber}) _exit(6);
        for (int turn = 0; turn < 100; ++turn) QCoreApplication::processEvents();
        _exit(received.size() == 1 ? 4 : 7);
      },
      ::testing::ExitedWithCode(4), "");
}

// A thread stuck in work that never looks (the editor taking in a huge document) still ends on the
// signal, by its default, rather than when the work is done.
TEST_P(TerminationSignalsTest, AThreadThatNeverLooksStillEndsByTheSignal) {
  const int signalNumber = GetParam();
  EXPECT_EXIT(
      {
        TerminationSignals watch([](int) { _exit(5); });
        ::raise(signalNumber);
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 120000) {
        }
        _exit(4);
      },
      ::testing::KilledBySignal(signalNumber), "");
}

// A signal ignored by whoever started the program (nohup's SIGHUP, a shell's SIGINT for a
// background job) is neither watched nor ended on, during the watch or after it; the others still are.
TEST_P(TerminationSignalsTest, ASignalIgnoredAtTheStartStaysIgnored) {
  const int signalNumber = GetParam();
  const int other = signalNumber == SIGTERM ? SIGHUP : SIGTERM;
  EXPECT_EXIT(
      {
        std::signal(signalNumber, SIG_IGN);
        std::vector<int> received;
        {
          TerminationSignals watch([&](int number) { received.push_back(number); });
          ::raise(signalNumber);  // handled, if at all, before raise returns
          if (TerminationSignals::arrived()) _exit(3);
          ::raise(other);
          if (!receivedWithin(received, 1) || received != std::vector<int>{other}) _exit(5);
        }
        if (std::signal(signalNumber, SIG_IGN) != SIG_IGN) _exit(6);
        ::raise(signalNumber);
        _exit(4);
      },
      ::testing::ExitedWithCode(4), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

}  // namespace
}  // namespace core

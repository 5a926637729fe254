#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <thread>
#include <vector>

#include "msgwin/msgwin.h"

namespace {

using namespace msgwin;

struct Seen {
  uint32_t msg;
  Wparam w;
  Lparam l;
};

struct Recorder {
  std::vector<Seen> seen;
  WindowProc proc() {
    return [this](Hwnd, uint32_t m, Wparam w, Lparam l) -> Lresult {
      seen.push_back({m, w, l});
      return static_cast<Lresult>(w) * 10;
    };
  }
  std::vector<uint32_t> numbers() const {
    std::vector<uint32_t> out;
    for (const auto& s : seen) out.push_back(s.msg);
    return out;
  }
};

TEST(MessageWindow, PostQueuesInOrderAndSendAnswersAtOnce) {
  Recorder r;
  Hwnd h = createWindow(r.proc());
  ASSERT_TRUE(isWindow(h));
  EXPECT_EQ(r.numbers(), (std::vector<uint32_t>{kWmCreate}));

  EXPECT_TRUE(postMessage(h, kWmUser + 1, 1, 0));
  EXPECT_TRUE(postMessage(h, kWmUser + 2, 2, 0));
  EXPECT_EQ(sendMessage(h, kWmUser + 3, 7, 0), 70);  // a send does not wait for the queue
  EXPECT_EQ(r.numbers(), (std::vector<uint32_t>{kWmCreate, kWmUser + 3}));
  processMessages();
  EXPECT_EQ(r.numbers(), (std::vector<uint32_t>{kWmCreate, kWmUser + 3, kWmUser + 1, kWmUser + 2}));
  EXPECT_TRUE(destroyWindow(h));
}

TEST(MessageWindow, DestroyedWindowTakesNoMessages) {
  Recorder r;
  Hwnd h = createWindow(r.proc());
  postMessage(h, kWmUser, 0, 0);
  ASSERT_TRUE(destroyWindow(h));
  EXPECT_EQ(r.seen.back().msg, kWmDestroy);
  size_t count = r.seen.size();
  processMessages();
  EXPECT_EQ(r.seen.size(), count);
  EXPECT_FALSE(isWindow(h));
  EXPECT_FALSE(postMessage(h, kWmUser, 0, 0));
  EXPECT_EQ(sendMessage(h, kWmUser, 5, 0), 0);
  EXPECT_FALSE(destroyWindow(h));
}

// A library that made the window may be unloaded before the event loop deletes it: what the
// procedure holds (its code's state) goes with destroyWindow, also when the procedure destroys its
// own window and runs on.
TEST(MessageWindow, DestroyLetsGoOfTheProcedureAtOnce) {
  for (bool fromInside : {false, true}) {
    SCOPED_TRACE(fromInside ? "destroyed by its own procedure" : "destroyed from outside");
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    bool ranOn = false;
    Hwnd h = createWindow([held = std::move(held), &ranOn](Hwnd self, uint32_t m, Wparam, Lparam) -> Lresult {
      if (m != kWmUser) return 0;
      destroyWindow(self);
      ranOn = *held == 0;  // the procedure's own state is still there until it returns
      return 0;
    });
    if (fromInside)
      sendMessage(h, kWmUser, 0, 0);
    else
      ASSERT_TRUE(destroyWindow(h));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(ranOn, fromInside);
    EXPECT_FALSE(isWindow(h));
    processMessages();
  }
}

// A pass of the event loop, which deletes what was let go of.
void eventLoopPass() {
  QEventLoop loop;
  QTimer::singleShot(0, &loop, &QEventLoop::quit);
  loop.exec();
}

// The window itself goes when the event loop is back: until then the library that made it must not
// be unloaded, and the window says so.
TEST(MessageWindow, ADestroyedWindowIsPendingUntilTheEventLoopDeletesIt) {
  eventLoopPass();  // windows destroyed earlier in this process
  ASSERT_FALSE(deletionsPending());
  Hwnd h = createWindow([](Hwnd, uint32_t, Wparam, Lparam) -> Lresult { return 0; });
  EXPECT_FALSE(deletionsPending());
  ASSERT_TRUE(destroyWindow(h));
  EXPECT_TRUE(deletionsPending());
  eventLoopPass();
  EXPECT_FALSE(deletionsPending());
}

TEST(MessageWindow, SendFromAnotherThreadBlocksUntilHandledOnTheOwner) {
  std::thread::id handledOn;
  Hwnd h = createWindow([&](Hwnd, uint32_t m, Wparam w, Lparam) -> Lresult {
    if (m == kWmUser) handledOn = std::this_thread::get_id();
    return static_cast<Lresult>(w) + 1;
  });
  Lresult answer = -1;
  bool posted = false;
  std::thread other([&] {
    posted = postMessage(h, kWmUser + 9, 0, 0);
    answer = sendMessage(h, kWmUser, 41, 0);
  });
  QElapsedTimer clock;
  clock.start();
  while (answer == -1 && clock.elapsed() < 60000) waitMessage(20);
  other.join();
  EXPECT_TRUE(posted);
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(handledOn, std::this_thread::get_id());
  destroyWindow(h);
}

TEST(MessageWindow, TimerPostsItsIdUntilKilled) {
  Recorder r;
  Hwnd h = createWindow(r.proc());
  ASSERT_TRUE(setTimer(h, 77, 5));
  QElapsedTimer clock;
  clock.start();
  auto timerCount = [&] {
    int n = 0;
    for (const auto& s : r.seen) n += s.msg == kWmTimer && s.w == 77;
    return n;
  };
  while (timerCount() < 2 && clock.elapsed() < 60000) waitMessage(50);
  EXPECT_GE(timerCount(), 2);
  EXPECT_TRUE(killTimer(h, 77));
  EXPECT_FALSE(killTimer(h, 77));
  int after = timerCount();
  // A timer of the same period set after the kill: by its second tick the killed one would have
  // posted again, however busy the machine.
  ASSERT_TRUE(setTimer(h, 78, 5));
  auto markerCount = [&] {
    int n = 0;
    for (const auto& s : r.seen) n += s.msg == kWmTimer && s.w == 78;
    return n;
  };
  clock.restart();
  while (markerCount() < 2 && clock.elapsed() < 60000) waitMessage(50);
  EXPECT_GE(markerCount(), 2);
  EXPECT_EQ(timerCount(), after);
  destroyWindow(h);
}

TEST(MessageWindow, ReplacedProcedureChainsToThePreviousOne) {
  Recorder base;
  Hwnd h = createWindow(base.proc());
  WindowProc previous;
  previous = setWindowProc(h, [&](Hwnd hw, uint32_t m, Wparam w, Lparam l) -> Lresult {
    if (m == kWmUser + 1) return 5;  // swallowed
    return callWindowProc(previous, hw, m, w, l) + 1;
  });
  EXPECT_EQ(sendMessage(h, kWmUser + 1, 3, 0), 5);
  EXPECT_EQ(sendMessage(h, kWmUser + 2, 3, 0), 31);
  EXPECT_EQ(base.numbers().back(), kWmUser + 2);
  setWindowProc(h, previous);
  EXPECT_EQ(sendMessage(h, kWmUser + 1, 3, 0), 30);
  destroyWindow(h);
}

}  // namespace

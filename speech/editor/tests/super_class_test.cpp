/*
 * Tests SuperClassC on a window whose procedure returns 100 + wParam and logs each message that
 * reaches it. The Owner records each Before and After call and answers with preset values. A table
 * of rows covers messages listed before or after the window, swallowing, changing the result and
 * AllMsgs. Further tests cover UnSubclass, destruction while subclassed, entries added after
 * Subclass and the 34-entry limit.
 */
#include "editor/super_class.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using namespace msgwin;

// Three user message numbers; the routing tests list only the first two, the first twice.
constexpr uint32_t kListedBefore = kWmUser + 1;
constexpr uint32_t kListedAfter = kWmUser + 2;
constexpr uint32_t kUnlisted = kWmUser + 3;

// The window's own procedure answers 100 + wParam and logs what reached it.
struct Window {
  std::vector<uint32_t> reached;
  // The member initialiser creates the window when a Window is built, and the procedure logs into
  // that same Window's reached.
  Hwnd hwnd = createWindow([this](Hwnd, uint32_t m, Wparam w, Lparam) -> Lresult {
    reached.push_back(m);
    return 100 + static_cast<Lresult>(w);
  });
  ~Window() { destroyWindow(hwnd); }
};

struct Owner : SuperClassI {
  std::vector<std::string> calls;
  Lresult handled = 0;
  Lresult beforeResult = 0;
  Lresult afterResult = -1;  // -1: leave the previous procedure's result
  void Before(Lresult& lHandled, Lresult& lReturn, Hwnd, uint32_t uMsg, Wparam, Lparam) override {
    calls.push_back("before " + std::to_string(uMsg - kWmUser));
    // route hands Before zeroed values, which these checks hold it to.
    EXPECT_EQ(lHandled, 0);
    EXPECT_EQ(lReturn, 0);
    lHandled = handled;
    lReturn = beforeResult;
  }
  void After(Lresult& lReturn, Hwnd, uint32_t uMsg, Wparam, Lparam) override {
    calls.push_back("after " + std::to_string(uMsg - kWmUser) + " saw " + std::to_string(lReturn));
    // A negative afterResult leaves the window's result as it came.
    if (afterResult >= 0) lReturn = afterResult;
  }
};

TEST(SuperClassC, RoutesListedMessagesBeforeOrAfterTheWindow) {
  // Example: in "before, swallowed" handled 1 makes the result Before's 55 and the window never
  // sees the message; with AllMsgs even a before-listed message reaches After only.
  const struct {
    const char* name;
    bool allMsgs;
    uint32_t msg;
    Lresult handled, beforeResult, afterResult;
    Lresult expectedResult;
    bool reachesWindow;
    std::vector<std::string> expectedCalls;
  } rows[] = {
      {"before, let through", false, kListedBefore, 0, 55, -1, 101, true, {"before 1"}},
      {"before, swallowed", false, kListedBefore, 1, 55, -1, 55, false, {"before 1"}},
      {"after keeps result", false, kListedAfter, 0, 0, -1, 101, true, {"after 2 saw 101"}},
      {"after changes result", false, kListedAfter, 0, 0, 7, 7, true, {"after 2 saw 101"}},
      {"unlisted", false, kUnlisted, 1, 55, 7, 101, true, {}},
      {"all messages: never before", true, kListedBefore, 1, 55, -1, 101, true, {"after 1 saw 101"}},
      {"all messages: unlisted too", true, kUnlisted, 1, 55, 9, 9, true, {"after 3 saw 101"}},
  };
  for (const auto& r : rows) {
    Window window;
    Owner owner;
    owner.handled = r.handled;
    owner.beforeResult = r.beforeResult;
    owner.afterResult = r.afterResult;
    SuperClassC sub;
    sub.AddMsg(kListedBefore, true);
    sub.AddMsg(kListedAfter, false);
    sub.AddMsg(kListedBefore, false);  // a second entry for a number never counts
    sub.Subclass(window.hwnd, &owner, r.allMsgs);
    // Only the message sent below is checked against the log.
    window.reached.clear();
    EXPECT_EQ(sendMessage(window.hwnd, r.msg, 1, 0), r.expectedResult) << r.name;
    EXPECT_EQ(!window.reached.empty(), r.reachesWindow) << r.name;
    EXPECT_EQ(owner.calls, r.expectedCalls) << r.name;
  }
}

TEST(SuperClassC, UnsubclassRestoresTheWindowAndStopsTheOwner) {
  Window window;
  Owner owner;
  owner.handled = 1;
  {
    SuperClassC sub;
    sub.AddMsg(kListedBefore, true);
    sub.Subclass(window.hwnd, &owner, false);
    WindowProc captured = windowProc(window.hwnd);  // someone else chained behind us
    sub.UnSubclass();
    EXPECT_FALSE(sub.isSubclassed());
    // The window's own procedure answers 100 + 1 and the owner is not called.
    EXPECT_EQ(sendMessage(window.hwnd, kListedBefore, 1, 0), 101);
    // The captured procedure now passes straight through: 100 + 2.
    EXPECT_EQ(callWindowProc(captured, window.hwnd, kListedBefore, 2, 0), 102);
    EXPECT_TRUE(owner.calls.empty());
    sub.UnSubclass();  // a second time does nothing
  }
  {
    SuperClassC sub;
    sub.AddMsg(kListedBefore, true);
    sub.Subclass(window.hwnd, &owner, false);
    // Before swallows the message and returns beforeResult, 0 by default.
    EXPECT_EQ(sendMessage(window.hwnd, kListedBefore, 1, 0), 0);
  }  // destroyed while subclassed
  // The destructor's UnSubclass put the window's own procedure back.
  EXPECT_EQ(sendMessage(window.hwnd, kListedBefore, 1, 0), 101);
}

TEST(SuperClassC, AMessageListedAfterSubclassNeverReachesTheOwner) {
  Window window;
  Owner owner;
  owner.handled = 1;
  SuperClassC sub;
  sub.AddMsg(kListedBefore, true);
  sub.Subclass(window.hwnd, &owner, false);
  window.reached.clear();
  // Both entries come after Subclass, so only the first listed entry is consulted.
  sub.AddMsg(kUnlisted, true);
  sub.AddMsg(kListedAfter, false);
  EXPECT_EQ(sendMessage(window.hwnd, kUnlisted, 1, 0), 101);
  EXPECT_EQ(sendMessage(window.hwnd, kListedAfter, 2, 0), 102);
  // The entry listed in time is swallowed with result 0; the window's log holds only the other two
  // messages.
  EXPECT_EQ(sendMessage(window.hwnd, kListedBefore, 3, 0), 0);
  EXPECT_EQ(owner.calls, std::vector<std::string>{"before 1"});
  EXPECT_EQ(window.reached, (std::vector<uint32_t>{kUnlisted, kListedAfter}));
}

TEST(SuperClassC, HoldsAtMost34Messages) {
  SuperClassC sub;
  // Exactly kMaxMessages entries fit; the next one throws.
  for (int i = 0; i < SuperClassC::kMaxMessages; ++i) sub.AddMsg(kWmUser + i, true);
  EXPECT_THROW(sub.AddMsg(kWmUser + 99, true), std::out_of_range);
}

}  // namespace

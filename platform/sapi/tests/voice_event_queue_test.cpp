// The packed queue that carries a voice's events to its owner's thread: every event comes out as it
// went in, whatever its numbers, its stream or the order of pushes and pops.
#include "voice_events.h"

#include <gtest/gtest.h>

#include <limits>

#include "sapi/constants.h"

namespace sapi {
namespace {

VoiceEvent event(long interest, long stream, int64_t position, long a = 0, long b = 0, long c = 0,
                 const char* text = "") {
  VoiceEvent e(interest, a, b, c, QString::fromUtf8(text));
  e.stream = stream;
  e.position = position;
  return e;
}

void expectSame(const VoiceEvent& got, const VoiceEvent& want) {
  EXPECT_EQ(got.interest, want.interest);
  EXPECT_EQ(got.stream, want.stream);
  EXPECT_EQ(got.position, want.position);
  EXPECT_EQ(got.a, want.a);
  EXPECT_EQ(got.b, want.b);
  EXPECT_EQ(got.c, want.c);
  EXPECT_EQ(got.text, want.text);
}

constexpr long kLongMax = std::numeric_limits<long>::max();
constexpr long kLongMin = std::numeric_limits<long>::min();

// Each kind with the values its signal carries; positions that step back, jump past 4 GiB and
// come back; streams that change and return; values at the ends of their range.
const std::vector<VoiceEvent> kEvents = {
    event(SVEStartInputStream, 1, 0),
    event(SVEVoiceChange, 1, 0, 12, 0, 0, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Speech\\Voices\\Tokens\\X"),
    event(SVESentenceBoundary, 1, 0, 0, 41),
    event(SVEWordBoundary, 1, 0, 0, 5),
    event(SVEPhoneme, 1, 3528, 80, 27, 9),
    event(SVEViseme, 1, 3528, 80, 11, 4),
    event(SVEAudioLevel, 1, 3528, 100),
    event(SVEBookmark, 1, 4000, 42, 17, 0, "42 ünïcode ✓"),
    event(SVEAudioLevel, 1, 100, 0),  // a position before the last one
    event(SVEWordBoundary, 2, 0, 7, 3),
    event(SVEBookmark, 2, 9, 0, 3, 0, ""),
    event(SVEWordBoundary, 1, int64_t(5) << 32, 123456789, 65535),
    event(SVEPhoneme, 1, std::numeric_limits<int64_t>::max(), -1, -32768, 32767),
    event(SVEViseme, 1, 0, kLongMax, kLongMin, -21),
    event(SVEEndInputStream, kLongMax, std::numeric_limits<int64_t>::min()),
    event(SVEEndInputStream, 1, 77),
};

TEST(VoiceEventQueue, EveryEventComesOutAsItWentInAndInOrder) {
  VoiceEventQueue queue;
  EXPECT_TRUE(queue.empty());
  for (const VoiceEvent& e : kEvents) queue.push(e);
  VoiceEvent got;
  for (size_t i = 0; i < kEvents.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(queue.pop(got));
    expectSame(got, kEvents[i]);
  }
  EXPECT_TRUE(queue.empty());
  EXPECT_FALSE(queue.pop(got));
}

TEST(VoiceEventQueue, PopsBetweenPushesAndAQueueTakenOverByAnotherKeepTheEvents) {
  VoiceEventQueue queue;
  VoiceEvent got;
  size_t popped = 0;
  // Pushed three, popped two, and so on, emptying the queue now and then.
  for (size_t pushed = 0; pushed < kEvents.size();) {
    for (int k = 0; k < 3 && pushed < kEvents.size(); ++k) queue.push(kEvents[pushed++]);
    for (int k = 0; k < 2 && popped < pushed; ++k, ++popped) {
      SCOPED_TRACE(popped);
      ASSERT_TRUE(queue.pop(got));
      expectSame(got, kEvents[popped]);
    }
    if (pushed % 2) {
      // As the voice hands its whole queue to the owner's thread and starts a new one.
      VoiceEventQueue taken = std::exchange(queue, {});
      for (; popped < pushed; ++popped) {
        SCOPED_TRACE(popped);
        ASSERT_TRUE(taken.pop(got));
        expectSame(got, kEvents[popped]);
      }
      EXPECT_FALSE(taken.pop(got));
    }
  }
  for (; popped < kEvents.size(); ++popped) {
    ASSERT_TRUE(queue.pop(got));
    expectSame(got, kEvents[popped]);
  }
  EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace sapi

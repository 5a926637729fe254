// Notices from the bridge become the control's events, routed to the control whose job it is.
#include "control_fixture.h"
#include "mrm_tts_inf.h"

namespace mrm {
namespace {

using testing::ControlTest;

// Fixture with one control that has spoken stream 1, its events written as text lines into
// `events`.
class MrmTtsNotices : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    control = std::make_unique<TMrmTTS>();
    record(*control, events);
    control->setText("x");
    ASSERT_EQ(control->Speak(), kOk);  // stream 1
  }
  // Sets every event handler of `c` to append one line: the event name, its numbers in order, and
  // any text in single quotes. A bool is written as 1 or 0.
  static void record(TMrmTTS& c, std::vector<std::string>& log) {
    auto line = [](const std::string& name, std::initializer_list<int64_t> values) {
      std::string text = name;
      for (int64_t v : values) text += " " + std::to_string(v);
      return text;
    };
    auto add = [&log, line](const std::string& name, std::initializer_list<int64_t> values) {
      log.push_back(line(name, values));
    };
    auto addText = [&log, line](const std::string& name, std::initializer_list<int64_t> values, const QString& t) {
      log.push_back(line(name, values) + " '" + t.toStdString() + "'");
    };
    c.OnBookMark = [addText](TMrmTTS*, int s, int i, const QString& t) { addText("bookmark", {s, i}, t); };
    // The voice line puts the flag before the text.
    c.OnVoiceChange = [addText](TMrmTTS*, int s, const QString& t, bool p) { addText("voice", {s, p}, t); };
    c.OnWordBoundary = [add](TMrmTTS*, int s, int len, int off) { add("word", {s, len, off}); };
    c.OnSentenceBoundary = [add](TMrmTTS*, int s, int len, int off) { add("sentence", {s, len, off}); };
    c.OnPhoneme = [add](TMrmTTS*, int s, int cur, int next, int f, int d) { add("phoneme", {s, cur, next, f, d}); };
    c.OnViseme = [add](TMrmTTS*, int s, int cur, int next, int f, int d) { add("viseme", {s, cur, next, f, d}); };
    c.OnAudioLevel = [add](TMrmTTS*, int s, int level) { add("level", {s, level}); };
    c.OnPrivate = [add](TMrmTTS*, int s) { add("private", {s}); };
    c.OnInputStreamStart = [add](TMrmTTS*, int s) { add("start", {s}); };
    c.OnInputStreamEnd = [add](TMrmTTS*, int s) { add("end", {s}); };
  }
  std::unique_ptr<TMrmTTS> control;
  std::vector<std::string> events;
};

// The stream is in the high 16 bits of wParam for bookmark, voice, word and sentence notices, in
// the top byte of lParam for phoneme and viseme, and the whole wParam for private, start and end.
// For voice notices, only a low word of 0x20 gives a flag of 1; 0x21 and 0x60 give 0.
TEST_F(MrmTtsNotices, EachNoticeUnpacksIntoItsEvent) {
  static const char kMark[] = "chapter";
  static const char kToken[] = "HKEY_LOCAL_MACHINE\\V";
  // The bookmark and voice notices carry a pointer to a zero-terminated string in lParam. Static
  // arrays keep that string valid while the notice is handled.
  const intptr_t mark = reinterpret_cast<intptr_t>(kMark), token = reinterpret_cast<intptr_t>(kToken);
  // clang-format off
  const struct { uint32_t msg; uintptr_t w; intptr_t l; const char* event; } cases[] = {
      {kNoticeBookmark,         0x00010003, mark,       "bookmark 1 3 'chapter'"},
      {kNoticeBookmark,         0x00010000, mark,       "bookmark 1 0 ''"},
      {kNoticeVoiceChange,      0x00010020, token,      "voice 1 1 'HKEY_LOCAL_MACHINE\\V'"},
      {kNoticeVoiceChange,      0x00010021, token,      "voice 1 0 'HKEY_LOCAL_MACHINE\\V'"},
      {kNoticeVoiceChange,      0x00010060, token,      "voice 1 0 'HKEY_LOCAL_MACHINE\\V'"},
      {kNoticeWordBoundary,     0x00010005, 12,         "word 1 5 12"},
      {kNoticeSentenceBoundary, 0x00010028, 0,          "sentence 1 40 0"},
      {kNoticePhoneme,          0x00500009, 0x01010007, "phoneme 1 7 9 1 80"},
      {kNoticeViseme,           0x00500009, 0x01010007, "viseme 1 7 9 1 80"},
      {kNoticeAudioLevel,       77,         1,          "level 1 77"},
      {kNoticePrivate,          1,          0,          "private 1"},
      {kNoticeInputStreamStart, 1,          0,          "start 1"},
      {kNoticeInputStreamEnd,   1,          0,          "end 1"},
      {kWmUser + 111,           1,          0,          nullptr},
      {kWmUser + 112,           1,          0,          nullptr},
  };
  // clang-format on
  for (const auto& c : cases) {
    // As an example, the phoneme with w 0x00500009 and l 0x01010007 gives stream 1 (lParam top
    // byte), current 7 (lParam low 16 bits) and next 9 (wParam low 16 bits). It also gives flag 1
    // (lParam bits 16 to 23) and duration 80 (wParam high 16 bits, 0x50). Events are cleared per
    // case so each case sees only its own.
    events.clear();
    // Every message answers 0, whether it raises an event or, like the two kWmUser ones, raises
    // none.
    EXPECT_EQ(msgwin::sendMessage(control->handle(), c.msg, c.w, c.l), 0);
    EXPECT_EQ(events, c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{}) << c.msg;
  }
}

// Notices raised by the fake bridge are routed to a control by their stream.
TEST_F(MrmTtsNotices, ThePackingCasesOfTheContractGiveTheirArguments) {
  // Stream 3 in the phoneme's top byte: routed to the control that spoke last.
  fake::notify(kNoticePhoneme, (80u << 16) | 9u, (3 << 24) | (1 << 16) | 7);
  fake::notify(kNoticeViseme, (80u << 16) | 9u, (3 << 24) | (1 << 16) | 7);
  fake::notify(kNoticeBookmark, 0x00010000, 0x1234);  // lParam is not read
  // The bookmark's index 0 gives an empty text.
  EXPECT_EQ(events, (std::vector<std::string>{"phoneme 3 7 9 1 80", "viseme 3 7 9 1 80", "bookmark 1 0 ''"}));
}

// Here the two controls speak streams 1 and 2. A notice reaches the control that spoke its stream,
// while stream 9, which neither control spoke, reaches the other control because it spoke last.
TEST_F(MrmTtsNotices, EachControlReceivesTheNoticesOfItsOwnJobs) {
  TMrmTTS other;
  std::vector<std::string> otherEvents;
  record(other, otherEvents);
  other.setText("y");
  ASSERT_EQ(other.Speak(), kOk);  // stream 2
  fake::notify(kNoticeWordBoundary, 0x00010001, 0);
  fake::notify(kNoticeWordBoundary, 0x00020001, 0);
  fake::notify(kNoticeViseme, 0, (0x101 << 24) | 4);  // stream 257 seen modulo 256: stream 1
  fake::notify(kNoticeInputStreamEnd, 9, 0);          // nobody's: the control that spoke last
  EXPECT_EQ(events, (std::vector<std::string>{"word 1 1 0", "viseme 1 4 0 0 0"}));
  EXPECT_EQ(otherEvents, (std::vector<std::string>{"word 2 1 0", "end 9"}));

  control.reset();  // a control that is gone gets nothing; the others keep their events
  fake::notify(kNoticeWordBoundary, 0x00010001, 0);
  fake::notify(kNoticeWordBoundary, 0x00020002, 0);
  EXPECT_EQ(otherEvents.back(), "word 2 2 0");
  // Three lines: the stream-1 word sent after the reset was dropped, not passed to the control
  // that spoke last.
  EXPECT_EQ(otherEvents.size(), 3u);
}

}  // namespace
}  // namespace mrm

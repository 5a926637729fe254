// What reaches a sprite's scripts besides "do": the messages and cue points the sprite callback
// takes, and mouse events from the score.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "host/modlet_host.h"
#include "host/sprite_score.h"
#include "host/sprite_stage.h"

namespace {

// queryInterface fills out only when it returns kOk; any other result gives nullptr, so an
// interface the site does not offer shows up as null.
template <typename Face>
Face* query(modlet::HostSpriteCallback* callback, const modlet::Guid& iid) {
  void* out = nullptr;
  return callback->ops->queryInterface(callback, &iid, &out) == modlet::kOk ? static_cast<Face*>(out)
                                                                            : nullptr;
}

class SpriteSiteEvents : public testing::Test {
 protected:
  modlet::Symbol symbol(const char* text) {
    modlet::Symbol out = 0;
    values->ops->symbolOfText(values, text, &out);
    return out;
  }

  host::ModletHost modletHost;
  modlet::HostValues* values = modletHost.values();
  host::SpriteSite site{1};
};

TEST_F(SpriteSiteEvents, MessagesAndCuePointsAreNotedInTheTranscriptInTheOrderTheyCame) {
  // Connects the site to the host's transcript; without this call the site offers neither
  // interface, as the next test shows.
  site.noteEventsIn(modletHost);
  auto* messages = query<modlet::HostSpriteMessages>(site.callback(), modlet::kIidHostSpriteMessages);
  auto* cues = query<modlet::HostCueSink>(site.callback(), modlet::kIidHostCueSink);
  ASSERT_TRUE(messages && cues);
  // Each successful query took one reference; releasing both interfaces brings the count back to 0
  // below.
  EXPECT_EQ(2, site.references());

  modlet::HostValue args[3];
  values->ops->fromSymbol(values, symbol("leaveNode"), &args[0]);
  values->ops->fromInteger(values, 1, &args[1]);
  values->ops->fromInteger(values, 2, &args[2]);
  const modlet::Symbol vrEvent = symbol("VREvent");
  // The count sets how many arguments are written: 3 gives all three, 1 gives only the symbol, and
  // a null array is refused and adds no transcript line.
  EXPECT_EQ(modlet::kOk, messages->ops->sendMessage(messages, vrEvent, 3, args));
  EXPECT_EQ(modlet::kOk, messages->ops->sendMessage(messages, vrEvent, 1, args));
  EXPECT_EQ(modlet::kBadArgument, messages->ops->sendMessage(messages, vrEvent, 2, nullptr));

  modlet::HostCueRecord cue{2500, "End"};
  // Noted as "CueEvent" with the first argument, then the cue's time and its name in quotes.
  EXPECT_EQ(modlet::kOk, cues->ops->cueEvent(cues, 2, &cue));
  // A name that fills its field has no terminator: the 32 bytes are the name.
  std::memset(cue.name, 'x', sizeof cue.name);
  // The transcript shows exactly 32 x's, so reading the name stops at the end of the field.
  EXPECT_EQ(modlet::kOk, cues->ops->cueEvent(cues, 0, &cue));
  // A null record is refused and adds no line.
  EXPECT_EQ(modlet::kBadArgument, cues->ops->cueEvent(cues, 0, nullptr));

  EXPECT_EQ(
      (std::vector<std::string>{"VREvent #leaveNode, 1, 2", "VREvent #leaveNode", "CueEvent 2, 2500, \"End\"",
                                "CueEvent 0, 2500, \"" + std::string(32, 'x') + "\""}),
      modletHost.transcript());
  messages->ops->release(messages);
  cues->ops->release(cues);
  EXPECT_EQ(0, site.references());
  for (modlet::HostValue& arg : args) values->ops->releaseValue(values, &arg);
}

TEST_F(SpriteSiteEvents, ASiteThatNotesNothingOffersNeitherTarget) {
  EXPECT_EQ(nullptr, query<modlet::HostSpriteMessages>(site.callback(), modlet::kIidHostSpriteMessages));
  EXPECT_EQ(nullptr, query<modlet::HostCueSink>(site.callback(), modlet::kIidHostCueSink));
  EXPECT_EQ(0, site.references());
}

// A mouse line is FRAME mouse KIND V H with an optional BUTTONS. Positions may be negative, as h
// -5 shows, but the kind may not. A missing BUTTONS reads as nullopt.
TEST(SpriteScoreMouse, MouseLinesCarryKindPointAndAnOptionalButtonState) {
  std::istringstream text(
      "3 mouse 1 120 -5 1\n"
      "4 mouse 0 120 40\n");
  const host::ScoreFile score = host::readScore(text);
  ASSERT_EQ("", score.error);
  ASSERT_EQ(2u, score.commands.size());
  const host::ScoreMouse& press = score.commands[0].mouse;
  EXPECT_EQ(host::ScoreCommand::Target::Mouse, score.commands[0].target);
  EXPECT_EQ(3, score.commands[0].frame);
  EXPECT_EQ(1, press.kind);
  EXPECT_EQ(120, press.v);
  EXPECT_EQ(-5, press.h);
  EXPECT_EQ(std::optional<std::uint8_t>(1), press.buttons);
  EXPECT_EQ(std::nullopt, score.commands[1].mouse.buttons);

  // clang-format off
  const std::pair<const char*, const char*> bad[] = {
      {"1 mouse 1 2",         "line 1: \"mouse\" takes KIND V H and an optional BUTTONS"},
      {"1 mouse 1 2 3 4 5",   "line 1: \"mouse\" takes KIND V H and an optional BUTTONS"},
      {"1 mouse -1 2 3",      "line 1: a mouse event's kind, vertical and horizontal position are whole numbers"},
      {"1 mouse 1 2 x",       "line 1: a mouse event's kind, vertical and horizontal position are whole numbers"},
      {"1 mouse 1 2 3 256",   "line 1: the button state is a number from 0 to 255"},
  };
  // clang-format on
  for (auto [line, why] : bad) {
    std::istringstream one(line);
    EXPECT_EQ(why, host::readScore(one).error) << line;
  }
}

// buttonsAfter works on bits. Kinds 1 and 2 set 0x01, and kinds 3 and 4 clear it. Kinds 5 and 6
// set 0x08, and kind 7 clears it, so 0x09 becomes 0x01. Kinds 0, 23 and 24 leave the state as it
// was.
TEST(SpriteScoreMouse, TheHostTracksButtonsFromPressToRelease) {
  // clang-format off
  const struct { std::int32_t kind; std::uint8_t before, after; } rows[] = {
      {1, 0x00, 0x01}, {2, 0x00, 0x01}, {3, 0x09, 0x08}, {4, 0x01, 0x00},
      {5, 0x01, 0x09}, {6, 0x00, 0x08}, {7, 0x09, 0x01},
      {0, 0x01, 0x01}, {23, 0x08, 0x08}, {24, 0x00, 0x00},
  };
  // clang-format on
  for (const auto& row : rows) EXPECT_EQ(row.after, host::buttonsAfter(row.kind, row.before)) << row.kind;
}

}  // namespace

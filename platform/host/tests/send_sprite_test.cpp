/*
 * Checks parseSendSprite against a table of commands. A command that parses gives its channel, its
 * handler without the '#', and its integer arguments. The command word may be in any letter case,
 * and spaces around the commas are allowed. Nothing comes back for a handler without '#', a
 * channel that is not a number, an argument too large for 32 bits, a missing handler or any other
 * command.
 */
#include <gtest/gtest.h>

#include "send_sprite.h"

namespace host {
namespace {

TEST(SendSpriteCommand, ReadsChannelHandlerAndArguments) {
  struct Row {
    const char* command;
    bool parsed;
    std::int32_t channel;
    const char* handler;
    std::vector<std::int32_t> arguments;
  };
  // clang-format off
  const Row rows[] = {
    {"SendSprite 1, #moved",                 true,  1,  "moved",     {}},
    {"sendsprite 12, #enterHotSpot, 4",      true,  12, "enterHotSpot", {4}},
    {"  SendSprite -3,#leaveNode , 1 ,2  ",  true,  -3, "leaveNode", {1, 2}},
    {"SendSprite 1, moved",                  false, 0,  "",          {}},
    {"SendSprite x, #moved",                 false, 0,  "",          {}},
    {"SendSprite 1, #moved, 9999999999",     false, 0,  "",          {}},
    {"SendSprite 1",                         false, 0,  "",          {}},
    {"go to frame 3",                        false, 0,  "",          {}},
  };
  // clang-format on
  for (const Row& row : rows) {
    auto parsed = parseSendSprite(row.command);
    ASSERT_EQ(parsed.has_value(), row.parsed) << row.command;
    // Only rows that parse have values to compare; the others end at the has_value check above.
    if (!parsed) continue;
    EXPECT_EQ(parsed->channel, row.channel) << row.command;
    EXPECT_EQ(parsed->handler, row.handler) << row.command;
    EXPECT_EQ(parsed->arguments, row.arguments) << row.command;
  }
}

}  // namespace
}  // namespace host

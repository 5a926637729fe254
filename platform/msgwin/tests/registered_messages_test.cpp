/*
 * Checks registerWindowMessage: numbers lie in the registered range, new names get consecutive
 * numbers, and an empty name gets 0.
 */
#include <gtest/gtest.h>

#include "msgwin/msgwin.h"

namespace {

TEST(RegisteredMessages, OneNumberPerNameFromTheRegisteredRange) {
  const uint32_t first = msgwin::registerWindowMessage("RegisteredMessagesTestFirst");
  const uint32_t second = msgwin::registerWindowMessage("RegisteredMessagesTestSecond");
  EXPECT_GE(first, 0xC000u);
  EXPECT_LE(first, 0xFFFFu);
  EXPECT_EQ(first + 1, second);
  // Names are matched in lower case, so any casing finds the first name.
  EXPECT_EQ(first, msgwin::registerWindowMessage("registeredmessagestestFIRST"));
  EXPECT_EQ(0u, msgwin::registerWindowMessage(""));
}

}  // namespace

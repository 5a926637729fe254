// The Date and Message-ID header values a message gets when it is written: mail providers refuse
// or distrust mail without them.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace smtp {

struct MessageStamp {
  std::string date;       // "Mon, 14 Dec 2026 21:05:09 +0100"
  std::string messageId;  // "<random@host>"
};

// Makes the stamp of one message; tests install a fixed one to pin the wire form.
using StampSource = std::function<MessageStamp()>;

// The current time of the clock in use, in local time with its offset; an id unique to this message.
MessageStamp MakeMessageStamp();

// A point in time in the date form of mail headers, in local time with its offset from UTC.
std::string MailDate(std::chrono::system_clock::time_point when);

}  // namespace smtp

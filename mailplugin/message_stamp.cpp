/*
 * Makes the Date and Message-ID values. MailDate formats a time point as local time with its
 * numeric offset, and MakeMessageStamp pairs the clock's current time with an id built from two
 * random draws and the host name.
 */
#include "message_stamp.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

#include <core/clock.h>

#include "mail_random.h"

namespace smtp {

namespace {

// Names in English whatever the locale: the date form of mail headers fixes them.
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The machine's name when it can stand in a message id, else "localhost".
std::string idHost() {
  char name[256] = {};
  // Passing one byte less than the buffer keeps the final zero, so the name stays terminated even
  // if it is truncated.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  for (const char* c = name; *c; ++c) {
    const bool allowed = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                         *c == '-' || *c == '.';
    if (!allowed) return "localhost";
  }
  return name;
}

}  // namespace

std::string MailDate(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_gmtoff is in seconds east of UTC. An offset of 330 minutes prints "+0530", and -300 prints
  // "-0500".
  const long offset = local.tm_gmtoff / 60;  // minutes east of UTC
  const long magnitude = offset < 0 ? -offset : offset;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday],
                local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min,
                local.tm_sec, offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return text;
}

MessageStamp MakeMessageStamp() {
  char random[40];
  // The id is 16 hex digits of one draw, a dot, and 8 hex digits of the low 32 bits of another
  // draw.
  std::snprintf(random, sizeof random, "%016llx.%08llx", static_cast<unsigned long long>(mailRandom()),
                static_cast<unsigned long long>(mailRandom() & 0xFFFFFFFFu));
  return {MailDate(core::clock().now()), std::string("<") + random + "@" + idHost() + ">"};
}

}  // namespace smtp

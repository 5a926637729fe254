/*
 * Starts a thread for a named role and returns an empty optional, not an exception, when the
 * thread cannot be created or a test has listed the role as refused.
 */
#include "core/thread_start.h"

#include <cstdlib>
#include <new>
#include <string>
#include <system_error>

namespace core {
namespace {

bool refusedForTests(std::string_view role) {
  const char* list = std::getenv(kRefusedThreadsVariable);
  if (!list) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view entry = rest.substr(0, comma);
    if (entry == role || entry == "all") return true;
    // Entries are compared whole, so "net" does not refuse "network"; "all" refuses every role.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return false;
}

}  // namespace

std::optional<std::thread> startThread(std::string_view role, std::function<void()> body) {
  if (refusedForTests(role)) return std::nullopt;
  try {
    return std::thread(std::move(body));
  } catch (const std::system_error&) {
    return std::nullopt;  // EAGAIN: no thread to give
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace core

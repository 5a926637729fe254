// A thread started where its failure can be told: the system may have none to give (the limit of a
// user's processes or of threads reached), and std::thread then throws, which would end the
// process. The caller fails the work that needed the thread instead.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <thread>

namespace core {

// The environment variable of the test hook: a comma-separated list of thread roles (or "all")
// whose starts fail as they do at the limit.
inline constexpr char kRefusedThreadsVariable[] = "CORE_REFUSED_THREADS";

// Runs `body` on a new thread; nothing when none could be started. `role` names the thread for
// the test hook ("audio mixer", "voice", ...).
std::optional<std::thread> startThread(std::string_view role, std::function<void()> body);

}  // namespace core

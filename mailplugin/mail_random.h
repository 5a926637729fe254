// The plug-in's source of random numbers for multipart boundaries and message ids: one generator
// for the process, seeded once, so that values drawn within the same millisecond still differ.
#pragma once

#include <cstdint>

namespace smtp {

// The next 64 random bits. Safe to call from any thread.
std::uint64_t mailRandom();

}  // namespace smtp

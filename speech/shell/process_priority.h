// Process priority classes of the option "Run with idle priority", carried out with setpriority.
#pragma once

#include <cstdint>

namespace ProcessPriority {

inline constexpr uint32_t kIdlePriorityClass = 0x40;
inline constexpr uint32_t kBelowNormalPriorityClass = 0x4000;
inline constexpr uint32_t kNormalPriorityClass = 0x20;
inline constexpr uint32_t kAboveNormalPriorityClass = 0x8000;
inline constexpr uint32_t kHighPriorityClass = 0x80;

// The nice value that stands for a priority class; -100 for a class it does not know.
int NiceValue(uint32_t priorityClass);

// Sets every thread of process `processId` to the class's nice value. Non-zero on success; 0 when
// the process does not exist, the class is unknown, or the system refuses (raising priority back
// needs the right to do so on this platform).
int32_t SetPriorityFromPID(int32_t processId, uint32_t priorityClass);

}  // namespace ProcessPriority

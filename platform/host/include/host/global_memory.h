// Global memory blocks: what a plug-in hands to the host as a handle that the host locks, reads
// and frees. A handle is valid in any library of the process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

using HGLOBAL = std::uintptr_t;

inline constexpr unsigned kGmemFixed = 0x0000;
inline constexpr unsigned kGmemMoveable = 0x0002;
inline constexpr unsigned kGmemZeroInit = 0x0040;

// 0 when no memory can be had.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes);
void* GlobalLock(HGLOBAL block);  // nullptr for a null handle
bool GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);  // 0 on success, as the platform answers

}  // namespace host

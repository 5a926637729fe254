// Movable memory: a handle is a pointer to the block's master pointer, which stays valid while
// the block moves on resize. memError answers for the last call of this thread.
#pragma once

#include <cstddef>

#include "quicktime/qt_types.h"

namespace qt {

Handle newHandle(long size);        // zeroed; null and kMemFullErr when out of memory
Handle newHandleClear(long size);   // the same (every new handle is zeroed)
void disposeHandle(Handle handle);  // null is allowed
long getHandleSize(Handle handle);  // 0 and kNilHandleErr for null
// Resizing a locked handle fails with kMemWZErr; new bytes are zeroed.
void setHandleSize(Handle handle, long size);
void hLock(Handle handle);
void hUnlock(Handle handle);
bool handleLocked(Handle handle);
OSErr memError();
// Handles alive in this process (tests check that nothing leaks).
std::size_t liveHandleCount();

}  // namespace qt

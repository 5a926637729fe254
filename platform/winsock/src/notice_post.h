// The one place where the library hands a notice to a window.
#pragma once

#include <winsock/winsock_api.h>

namespace ws::detail {

// Posts (never sends) the notice, so it can be called from the library's own threads.
void postNotice(HWND window, u_int message, std::uintptr_t wParam, LPARAM lParam);

}  // namespace ws::detail

// Host and service lookups: the blocking ones with thread-local answers, and the asynchronous ones
// that run on a thread of their own, copy the answer into the caller's buffer and post a notice
// (wParam the request handle, lParam the answer's length and the error).
#pragma once

#include <winsock/winsock_api.h>

namespace ws::detail {

hostent* hostByName(const char* name);
servent* servByName(const char* name, const char* proto);

HANDLE asyncHostByName(HWND window, u_int message, const char* name, char* buf, int buflen);
HANDLE asyncServByName(HWND window, u_int message, const char* name, const char* proto, char* buf,
                       int buflen);
// 0 when the request was stopped before it answered; else a Winsock error code.
int cancelAsync(HANDLE request);

// Waits for every lookup thread; runs when the library is unloaded.
void joinLookups();

}  // namespace ws::detail

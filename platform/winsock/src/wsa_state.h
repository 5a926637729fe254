// Process state of the library: start-up count, the calling thread's last error and the mapping
// of POSIX errors to Winsock codes.
#pragma once

namespace ws::detail {

void setLastError(int code);
int lastError();

// Winsock code for an errno value (EWOULDBLOCK and EINPROGRESS both become WSAEWOULDBLOCK,
// because a non-blocking connect answers "would block" there).
int fromErrno(int err);
// Winsock code for a getaddrinfo/getservbyname failure.
int fromGaiError(int err);

bool started();
int startup(unsigned short versionRequested);
int cleanup();

}  // namespace ws::detail

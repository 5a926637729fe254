// This process's synthesis workers, by their sockets. A forked child closes its copies at once: a
// worker must see its parent end even while a child of that parent lives on, and the child never
// speaks through its parent's workers. The workers still kept when the process ends or unloads this
// library are killed and reaped then: one that never got ready may not be reading its socket, and
// would outlive its host.
#pragma once

#include <sys/types.h>

namespace sapi {

// Any thread.
void keepWorker(int socket, pid_t pid);
// Kills and reaps the worker of the socket, unless it was ended with the process already (its pid
// is then no longer this process's to signal); the socket stays open.
void endWorker(int socket);

}  // namespace sapi

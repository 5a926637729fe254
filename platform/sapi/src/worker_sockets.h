// This process's ends of its synthesis workers' sockets. A forked child closes its copies at once:
// a worker must see its parent end even while a child of that parent lives on, and the child never
// speaks through its parent's workers.
#pragma once

namespace sapi {

// Any thread.
void keepWorkerSocket(int socket);
void dropWorkerSocket(int socket);

}  // namespace sapi

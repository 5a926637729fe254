// The processor time of this process's synthesis workers, which it never waits for, so that
// getrusage() leaves them out: read from /proc while they run.
#pragma once

#include <unistd.h>

#include "child_processes.h"

namespace bench {

// User and system seconds of the live children of this process that run the synthesis worker.
inline double workersProcessorSeconds() {
  long ticks = 0;
  for (const testmain::ChildProcess& worker : testmain::childProcessesRunning("engine_worker"))
    ticks += worker.processorTicks;
  return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace bench

// What a program inherits from whatever started it and must not keep: a cron job or daemon may
// start it with its standard streams closed, with SIGCHLD ignored, or with signals blocked. Closed
// streams would hand 0-2 to the next file or socket opened, where the program's own messages (and a
// toolkit's) would then be written; an ignored SIGCHLD loses every child's exit status; a blocked
// SIGTERM would never end the program. What the starter chose on purpose is kept: an ignored SIGHUP
// (nohup), SIGINT (a shell's background job), SIGQUIT or SIGTERM stays ignored, here and in the
// programs started from here. SIGPIPE is ignored: a write to a closed pipe fails with EPIPE instead
// of ending the program; ChildProcess gives the programs it starts SIGPIPE at its default.
#pragma once

namespace core {

// Opens /dev/null on each of 0, 1 and 2 that is closed, puts SIGCHLD's disposition back to its
// default, ignores SIGPIPE and unblocks every signal. First thing in main, before any thread starts.
// Only for programs: a library leaves its host's settings alone.
void resetInheritedProcessState();

}  // namespace core

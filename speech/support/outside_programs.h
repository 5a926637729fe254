// Starting outside programs: the MP3 encoder and decoder, the PDF converter, the restart after a
// change of interface language, and the program of a "#EXECUTE" script line.
// Everything here runs on the user-interface thread.
#pragma once

#include <QString>
#include <QStringList>

#include <core/process.h>

#include <optional>

namespace KelStartProgram {

enum class Priority {
  Normal,
  Idle,  // only runs when the machine has nothing else to do: long encodings in the background
};

// Starts `program` (a path, or a bare name looked up on PATH) with `arguments`, each reaching the
// program as one argument exactly as given: no shell ever sees them. A hidden program's own output
// is discarded, and it works for this program: it is killed when this program ends, however that
// happens. A shown one is the user's: it writes to the speech program's terminal and runs on.
// With `wait`, returns only when the program has ended, and meanwhile keeps processing events, so
// timers, windows and an Abort button (KillStartedProgram) go on working.
// The result is the new process's id, or nothing when nothing was started: an empty or missing
// program, or a call made while a program started here is being waited for (a handler that runs
// inside that wait cannot start a second one).
std::optional<qint64> StartProgram(const QString& program, const QStringList& arguments, bool wait, bool show,
                                   Priority priority);

// Runs `program` hidden as StartProgram with `wait` does: its exit status (128 + the signal's number
// when a signal ended it), or nothing when it was not started.
std::optional<int> RunHiddenProgram(const QString& program, const QStringList& arguments, Priority priority);

// Starts `program` hidden and leaves it running (until this program ends): the caller owns it,
// watches for its end and may end it. Its standard error goes to `errorFile` when one is named; it
// reads its standard input from `standardInput` when that is not -1. Nothing when it could not be
// started.
std::optional<core::ChildProcess> StartHiddenProgram(const QString& program, const QStringList& arguments,
                                                     Priority priority, const QString& errorFile = {},
                                                     int standardInput = -1);

// Ends the program that StartProgram is waiting for, so that its wait returns; nothing when none.
void KillStartedProgram();

}  // namespace KelStartProgram

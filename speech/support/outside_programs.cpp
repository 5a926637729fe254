#include "support/outside_programs.h"

#include <core/process.h>
#include <core/text_codec.h>

#include <string>
#include <vector>

namespace KelStartProgram {
namespace {

// The largest nice increment: the program gets the processor only when nothing else wants it.
constexpr int kIdleNiceIncrement = 19;

// The program being waited for; it doubles as the guard against a second start during the wait.
core::ChildProcess* waitedFor = nullptr;

int WaitForProgram(core::ChildProcess& child) {
  struct WaitingGuard {
    explicit WaitingGuard(core::ChildProcess& child) { waitedFor = &child; }
    ~WaitingGuard() { waitedFor = nullptr; }
  } guard(child);
  return child.wait();
}

std::optional<core::ChildProcess> start(const QString& program, const QStringList& arguments, bool show,
                                        Priority priority, const QString& errorFile = {},
                                        int standardInput = -1) {
  if (program.isEmpty()) return std::nullopt;
  std::vector<std::string> argv{core::toAnsi(program)};
  for (const QString& argument : arguments) argv.push_back(core::toAnsi(argument));
  core::StartOptions options;
  options.niceIncrement = priority == Priority::Idle ? kIdleNiceIncrement : 0;
  options.quiet = !show;
  // A hidden helper (an encoder, a converter) works for this program and ends with it; a shown
  // program is the user's and runs on.
  options.endWithParent = !show;
  options.standardErrorFile = core::toAnsi(errorFile);
  options.standardInput = standardInput;
  return core::ChildProcess::start(argv, options);
}

}  // namespace

std::optional<qint64> StartProgram(const QString& program, const QStringList& arguments, bool wait, bool show,
                                   Priority priority) {
  if (waitedFor) return std::nullopt;
  std::optional<core::ChildProcess> child = start(program, arguments, show, priority);
  if (!child) return std::nullopt;
  qint64 pid = child->pid();
  if (wait) WaitForProgram(*child);
  return pid;
}

std::optional<int> RunHiddenProgram(const QString& program, const QStringList& arguments, Priority priority) {
  if (waitedFor) return std::nullopt;
  std::optional<core::ChildProcess> child = start(program, arguments, /*show=*/false, priority);
  if (!child) return std::nullopt;
  return WaitForProgram(*child);
}

std::optional<core::ChildProcess> StartHiddenProgram(const QString& program, const QStringList& arguments,
                                                     Priority priority, const QString& errorFile,
                                                     int standardInput) {
  return start(program, arguments, /*show=*/false, priority, errorFile, standardInput);
}

void KillStartedProgram() {
  if (waitedFor) waitedFor->kill();
}

}  // namespace KelStartProgram

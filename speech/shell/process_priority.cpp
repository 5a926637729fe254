/*
 * Maps the priority classes to nice values and applies one, with setpriority, to each thread
 * listed under /proc/<pid>/task. SetPriorityFromPID returns 1 only when every listed thread was
 * set; otherwise, or for an unknown class or a bad id, it returns 0.
 */
#include "shell/process_priority.h"

#include <sys/resource.h>

#include <QDir>

namespace ProcessPriority {

namespace {
// -100 lies outside the nice range of -20 to 19, so it cannot be taken for a real value.
constexpr int kUnknownClass = -100;
}

int NiceValue(uint32_t priorityClass) {
  switch (priorityClass) {
    case kIdlePriorityClass:
      return 19;
    case kBelowNormalPriorityClass:
      return 10;
    case kNormalPriorityClass:
      return 0;
    case kAboveNormalPriorityClass:
      return -5;
    case kHighPriorityClass:
      return -10;
    default:
      return kUnknownClass;
  }
}

int32_t SetPriorityFromPID(int32_t processId, uint32_t priorityClass) {
  const int nice = NiceValue(priorityClass);
  if (nice == kUnknownClass || processId <= 0) return 0;
  // A nice value belongs to a thread here, so the whole process means each of its threads.
  const QStringList threads =
      QDir(QStringLiteral("/proc/%1/task").arg(processId)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  // An empty listing, as for a process that has gone, sets nothing and reports 0.
  if (threads.isEmpty()) return 0;
  bool allSet = true;
  for (const QString& thread : threads) {
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(thread.toUInt()), nice) != 0) allSet = false;
  }
  return allSet ? 1 : 0;
}

}  // namespace ProcessPriority

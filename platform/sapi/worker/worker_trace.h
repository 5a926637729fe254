// What the worker's engine spoke, for a benchmark to count against the lines of a document: with
// $SAPI_WORKER_TRACE naming a file, one line is appended for every order the engine speaks, saying
// whether it was asked for ("asked") or guessed ("guess"), and when a guess was asked for
// ("guess taken") or not ("guess dropped"). Without the setting nothing is written.
#pragma once

namespace sapi {

class WorkerTrace {
 public:
  WorkerTrace();
  ~WorkerTrace();
  WorkerTrace(const WorkerTrace&) = delete;
  WorkerTrace& operator=(const WorkerTrace&) = delete;

  void note(const char* what);

 private:
  int file_ = -1;
};

}  // namespace sapi

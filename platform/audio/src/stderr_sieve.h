// Holds back what this process writes to stderr while it lives, then writes it there in order,
// without the lines `dropped` picks (each given with its line end). Pointing stderr at /dev/null
// instead would also swallow what other threads write meanwhile: the program's own messages. A
// process without stderr is left as it is. A program started meanwhile keeps the held file as its
// stderr: what it writes after the end is lost.
#pragma once

#include <functional>
#include <string_view>

namespace audio {

class StderrSieve {
 public:
  using Dropped = std::function<bool(std::string_view line)>;
  explicit StderrSieve(Dropped dropped);
  ~StderrSieve();
  StderrSieve(const StderrSieve&) = delete;
  StderrSieve& operator=(const StderrSieve&) = delete;

 private:
  void passOn();

  Dropped dropped_;
  int saved_ = -1;  // stderr's own file, while the held one takes its place
  int held_ = -1;
};

}  // namespace audio

// The wave file of one speech job. The voice speaks into a temporary file beside it, which takes
// the file's place only when the job ends and the file is whole: a write that fails (a full disk)
// leaves an old file of that name as it was and counts as a fault the bridge reports.
#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "core/atomic_file.h"
#include "sapi/stream.h"

namespace mrm {

class WaveFileJob : public sapi::SpBaseStream {
 public:
  // Null when the temporary file cannot be made. `fault` is set when the job's file turns out not
  // to be whole.
  static std::shared_ptr<WaveFileJob> create(const QString& path, long formatType,
                                             std::shared_ptr<std::atomic<bool>> fault);
  // A job that was never finished did not end whole: the old file stays.
  ~WaveFileJob() override;

  // Completes the file and puts it in place; false when it is not whole. Only the first call does
  // anything; later ones answer as it did.
  bool finish();
  // For a job that was never queued or did not end whole: the file stays as it was, and there is
  // nothing to report.
  void abandon();
  // The process ends: every job of it not finished yet is abandoned, and none is finished from now
  // on, whichever thread ends it. Any thread.
  static void abandonAll();

  // Called by the voice's thread while it speaks.
  long Write(std::span<const uint8_t> bytes) override;
  long Read(std::span<uint8_t>) override { return 0; }
  int64_t Seek(int64_t position, long origin) override;

 private:
  WaveFileJob(const QString& path, std::shared_ptr<std::atomic<bool>> fault);
  // Closes and discards the temporary file; finishing_ held.
  void drop();

  core::FileReplacement replacement_;
  sapi::SpFileStream file_;
  std::shared_ptr<std::atomic<bool>> fault_;
  std::mutex finishing_;       // also held by writes: the process's end may abandon the job meanwhile
  std::optional<bool> whole_;  // set by the first finish() or abandon()
  uint64_t written_ = 0;
};

}  // namespace mrm

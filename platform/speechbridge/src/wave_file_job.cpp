#include "wave_file_job.h"

#include <algorithm>

namespace mrm {

WaveFileJob::WaveFileJob(const QString& path, std::shared_ptr<std::atomic<bool>> fault)
    : replacement_(path.toStdString()), fault_(std::move(fault)) {}

std::shared_ptr<WaveFileJob> WaveFileJob::create(const QString& path, long formatType,
                                                 std::shared_ptr<std::atomic<bool>> fault) {
  std::shared_ptr<WaveFileJob> job(new WaveFileJob(path, std::move(fault)));
  job->Format.Type = formatType;
  job->file_.Format.Type = formatType;
  if (job->replacement_.ok() &&
      job->file_.Open(QString::fromStdString(job->replacement_.temporary().string()),
                      sapi::SSFMCreateForWrite))
    return job;
  job->abandon();
  return nullptr;
}

WaveFileJob::~WaveFileJob() {
  abandon();
}

long WaveFileJob::Write(std::span<const uint8_t> bytes) {
  const long n = file_.Write(bytes);
  written_ += uint64_t(std::max(n, 0L));
  // A book's file is hundreds of megabytes: its disk writes start as it grows rather than all at
  // the end, when the job waits for them.
  std::lock_guard lock(finishing_);
  if (!whole_) replacement_.writeBehind(written_);
  return n;
}

void WaveFileJob::abandon() {
  std::lock_guard lock(finishing_);
  if (whole_) return;
  file_.Close();
  replacement_.discard();
  whole_ = false;
}

bool WaveFileJob::finish() {
  std::lock_guard lock(finishing_);
  if (whole_) return *whole_;
  const bool written = file_.Close();
  whole_ = written && replacement_.commit();
  if (!*whole_) {
    replacement_.discard();
    *fault_ = true;
  }
  return *whole_;
}

}  // namespace mrm

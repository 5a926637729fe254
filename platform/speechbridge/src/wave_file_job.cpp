#include "wave_file_job.h"

#include <pthread.h>

#include <algorithm>
#include <set>

namespace mrm {
namespace {

// The jobs of this process whose files are not finished, and whether the process is ending. A
// forked child owns none of its parent's jobs: it starts with none (the table's lock is held
// across the fork, so the child finds the table whole).
struct LiveJobs {
  std::mutex mutex;
  std::set<WaveFileJob*> jobs;
};
std::atomic<bool> processEnding{false};

LiveJobs*& liveJobs() {
  static LiveJobs* current = [] {
    ::pthread_atfork([] { liveJobs()->mutex.lock(); }, [] { liveJobs()->mutex.unlock(); },
                     [] { liveJobs() = new LiveJobs; });
    return new LiveJobs;
  }();
  return current;
}

// Lets go of the table when the library is unloaded, or the process ends, with no job in it (after
// the exit handler abandoned the jobs): a host that loads and unloads the library loses nothing. A
// job still in it keeps it, since its voice's thread may end the job after the statics are gone.
struct LiveJobsRelease {
  ~LiveJobsRelease() {
    LiveJobs* table = liveJobs();
    {
      std::lock_guard lock(table->mutex);
      if (!table->jobs.empty()) return;
    }
    delete table;
  }
} releaseLiveJobs;

}  // namespace

WaveFileJob::WaveFileJob(const QString& path, std::shared_ptr<std::atomic<bool>> fault)
    : replacement_(path.toStdString()), fault_(std::move(fault)) {}

std::shared_ptr<WaveFileJob> WaveFileJob::create(const QString& path, long formatType,
                                                 std::shared_ptr<std::atomic<bool>> fault) {
  std::shared_ptr<WaveFileJob> job(new WaveFileJob(path, std::move(fault)));
  job->Format.Type = formatType;
  job->file_.Format.Type = formatType;
  if (job->replacement_.ok() &&
      job->file_.Open(QString::fromStdString(job->replacement_.temporary().string()),
                      sapi::SSFMCreateForWrite)) {
    std::lock_guard lock(liveJobs()->mutex);
    liveJobs()->jobs.insert(job.get());
    return job;
  }
  job->abandon();
  return nullptr;
}

WaveFileJob::~WaveFileJob() {
  {
    std::lock_guard lock(liveJobs()->mutex);
    liveJobs()->jobs.erase(this);
  }
  abandon();
}

void WaveFileJob::abandonAll() {
  processEnding = true;
  std::lock_guard lock(liveJobs()->mutex);
  for (WaveFileJob* job : liveJobs()->jobs) job->abandon();
}

long WaveFileJob::Write(std::span<const uint8_t> bytes) {
  std::lock_guard lock(finishing_);
  if (whole_) return 0;  // abandoned while the voice still spoke
  const long n = file_.Write(bytes);
  written_ += uint64_t(std::max(n, 0L));
  // A book's file is hundreds of megabytes: its disk writes start as it grows rather than all at
  // the end, when the job waits for them.
  replacement_.writeBehind(written_);
  return n;
}

int64_t WaveFileJob::Seek(int64_t position, long origin) {
  std::lock_guard lock(finishing_);
  return file_.Seek(position, origin);
}

void WaveFileJob::abandon() {
  std::lock_guard lock(finishing_);
  if (!whole_) drop();
}

void WaveFileJob::drop() {
  file_.Close();
  replacement_.discard();
  whole_ = false;
}

bool WaveFileJob::finish() {
  std::lock_guard lock(finishing_);
  if (whole_) return *whole_;
  // The job may have been cut short by the process ending: its file never counts as whole.
  if (processEnding) {
    drop();
    return false;
  }
  const bool written = file_.Close();
  whole_ = written && replacement_.commit();
  if (!*whole_) {
    replacement_.discard();
    *fault_ = true;
  }
  return *whole_;
}

}  // namespace mrm

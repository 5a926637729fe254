#include "encoder/mp3_encoder_pool.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <core/atomic_file.h>
#include <core/event_wait.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "encoder/mp3_encoder_progress.h"

namespace Mp3Encoder {
namespace {

// How often the running encoders are looked at; each runs for seconds.
constexpr int kPollMs = 20;
// The end of an encoder's progress file that is read: several of its updates.
constexpr qint64 kProgressTailBytes = 8192;

// A fresh file for an encoder's standard error among the temporary files; "" when none can be made.
QString newProgressFile() {
  const auto file = core::createUniqueFile(QDir::tempPath().toStdString(), "orabel_encoder_", ".log");
  return file ? QString::fromStdString(file->string()) : QString();
}

// The percentage the encoder last wrote to `path`; 0 before its first progress line.
int percentIn(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return 0;
  file.seek(std::max<qint64>(0, file.size() - kProgressTailBytes));
  return LastProgressPercent(file.readAll()).value_or(0);
}

}  // namespace

EncoderPool::EncoderPool(Finished finished, int maxRunning)
    : finished_(std::move(finished)),
      maxRunning_(maxRunning > 0 ? maxRunning : std::max(1, QThread::idealThreadCount())) {
  poll_.setInterval(kPollMs);
  QObject::connect(&poll_, &QTimer::timeout, [this] { collectEnded(); });
}

EncoderPool::~EncoderPool() {
  stop();
}

void EncoderPool::add(const EncodeJob& job, KelStartProgram::Priority priority) {
  waiting_.push_back({job, priority});
  startWaiting();
}

void EncoderPool::adopt(std::shared_ptr<StreamedEncoding> fed) {
  const EncodeJob job = fed->job();
  running_.push_back({job, fed->takeProcess(), QString(), std::move(fed)});
  if (!poll_.isActive()) poll_.start();
}

void EncoderPool::startWaiting() {
  while (!waiting_.empty() && static_cast<int>(running_.size()) < maxRunning_) {
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    const QString progressFile = newProgressFile();
    std::optional<core::ChildProcess> process = KelStartProgram::StartHiddenProgram(
        ProgramPath(), EncodeArguments(next.job), next.priority, progressFile);
    if (!process) {
      if (!progressFile.isEmpty()) QFile::remove(progressFile);
      ++endedSinceIdle_;
      finished_(next.job, EncodeEnd::NotStarted);
      continue;
    }
    running_.push_back({std::move(next.job), std::move(*process), progressFile, nullptr});
  }
  if (running_.empty()) {
    poll_.stop();
    if (waiting_.empty()) endedSinceIdle_ = 0;
  } else if (!poll_.isActive()) {
    poll_.start();
  }
}

void EncoderPool::collectEnded() {
  std::list<Running> ended;
  for (auto it = running_.begin(); it != running_.end();) {
    auto current = it++;
    if (!current->process.running()) ended.splice(ended.end(), running_, current);
  }
  // The next encoders start before the ended ones' files are dealt with.
  startWaiting();
  for (Running& job : ended) {
    const int status = job.process.wait();
    if (job.fed && job.fed->inputRefused())
      this->ended(job, EncodeEnd::Refused);
    else
      this->ended(job, status == 0 ? EncodeEnd::Succeeded : EncodeEnd::Failed);
  }
  if (!busy()) endedSinceIdle_ = 0;
}

void EncoderPool::ended(Running& job, EncodeEnd end) {
  if (!job.progressFile.isEmpty()) QFile::remove(job.progressFile);
  ++endedSinceIdle_;
  finished_(job.job, end);
}

EncodingProgress EncoderPool::progress() const {
  const int left = static_cast<int>(running_.size() + waiting_.size());
  const int all = endedSinceIdle_ + left;
  if (all == 0) return {};
  int64_t done = int64_t(endedSinceIdle_) * 100;
  for (const Running& job : running_) done += percentIn(job.progressFile);
  return {left, static_cast<int>(done / all)};
}

void EncoderPool::waitForAll(const std::function<bool()>& stopWhen,
                             const std::function<void(const EncodingProgress&)>& progressed) {
  std::optional<EncodingProgress> told;
  auto tell = [&](const EncodingProgress& now) {
    if (!progressed || told == now) return;
    told = now;
    progressed(now);
  };
  while (busy()) {
    tell(progress());
    if (stopWhen && stopWhen()) {
      stop();
      return;
    }
    // Being told may have run the event loop and let the timer see the last encoder end, after
    // which nothing would wake a wait for more events; and the timer cannot fire at all while this
    // wait runs inside its own timeout. So the ends are looked for here too, and no wait for
    // events lasts longer than a poll.
    collectEnded();
    if (busy()) core::processEventsWaitingAtMost(kPollMs);
  }
  if (told) tell({});
}

void EncoderPool::stop() {
  poll_.stop();
  std::list<Running> stopped = std::exchange(running_, {});
  std::deque<Waiting> dropped = std::exchange(waiting_, {});
  for (Running& job : stopped) job.process.kill();
  // Gone within moments of the kill; waited for, so that no file of theirs changes afterwards.
  for (Running& job : stopped) {
    while (job.process.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ended(job, EncodeEnd::Stopped);
  }
  for (Waiting& job : dropped) finished_(job.job, EncodeEnd::Cancelled);
  endedSinceIdle_ = 0;
}

}  // namespace Mp3Encoder

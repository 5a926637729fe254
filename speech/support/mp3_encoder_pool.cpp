/*
 * Runs queued encoder jobs as hidden processes, at most maxRunning_ at once. add queues a job and
 * starts whatever fits. A timer polls the running jobs every kPollMs, only while any are running,
 * and each ended job frees a slot for a waiting one before its end is reported through finished_.
 * stop kills the running jobs and drops the waiting ones, reporting both.
 */
#include "mp3_encoder_pool.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace Mp3Encoder {
namespace {

// How often the running encoders are looked at; each runs for seconds.
constexpr int kPollMs = 20;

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

void EncoderPool::startWaiting() {
  while (!waiting_.empty() && static_cast<int>(running_.size()) < maxRunning_) {
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    std::optional<core::ChildProcess> process =
        KelStartProgram::StartHiddenProgram(ProgramPath(), EncodeArguments(next.job), next.priority);
    if (!process) {
      // A job that cannot start is reported at once, and the loop goes on to the next one.
      finished_(next.job, EncodeEnd::NotStarted);
      continue;
    }
    running_.push_back({std::move(next.job), std::move(*process)});
  }
  if (running_.empty()) {
    poll_.stop();
  } else if (!poll_.isActive()) {
    poll_.start();
  }
}

void EncoderPool::collectEnded() {
  std::list<Running> ended;
  for (auto it = running_.begin(); it != running_.end();) {
    // The iterator is advanced before splicing, because the current node moves to ended while it
    // keeps pointing into running_.
    auto current = it++;
    if (!current->process.running()) ended.splice(ended.end(), running_, current);
  }
  // The next encoders start before the ended ones' files are dealt with.
  startWaiting();
  for (Running& job : ended)
    finished_(job.job, job.process.wait() == 0 ? EncodeEnd::Succeeded : EncodeEnd::Failed);
}

void EncoderPool::waitForAll(const std::function<bool()>& stopWhen) {
  while (busy()) {
    if (stopWhen && stopWhen()) {
      stop();
      return;
    }
    // Blocks until an event arrives, such as the poll timer that collects ended jobs.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void EncoderPool::stop() {
  poll_.stop();
  // Both lists are emptied before any callback runs, so finished_ sees the pool already cleared.
  std::list<Running> stopped = std::exchange(running_, {});
  std::deque<Waiting> dropped = std::exchange(waiting_, {});
  for (Running& job : stopped) job.process.kill();
  // Gone within moments of the kill; waited for, so that no file of theirs changes afterwards.
  for (Running& job : stopped) {
    while (job.process.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    finished_(job.job, EncodeEnd::Stopped);
  }
  for (Waiting& job : dropped) finished_(job.job, EncodeEnd::Cancelled);
}

}  // namespace Mp3Encoder

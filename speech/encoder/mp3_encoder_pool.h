// MP3 encoders running in the background while the render goes on with the next part: up to one
// per core at a time, the jobs beyond that waiting their turn in the order they were given.
// UI thread only: the ends of the encoders are noticed by a timer of the event loop, and by
// waitForAll itself.
#pragma once

#include <QTimer>

#include <deque>
#include <functional>
#include <list>
#include <memory>

#include "encoder/mp3_encoder.h"
#include "encoder/streamed_encoding.h"

namespace Mp3Encoder {

// How far the encoders have come with the parts handed to them since they were last all idle: the
// parts not done yet (running or waiting their turn) and, over all those parts, the percentage of
// the work done by the encoders' own account.
struct EncodingProgress {
  int partsLeft = 0;
  int percent = 100;
  bool operator==(const EncodingProgress&) const = default;
};

// How an encoder's job ended.
enum class EncodeEnd {
  Succeeded,   // the encoder ended with status 0
  Failed,      // it ended with another status
  Refused,     // it did not take all of the sound it was fed, whatever its status
  Stopped,     // stop() ended it while it ran
  Cancelled,   // stop() came before its turn: it never ran
  NotStarted,  // the encoder is missing or could not be started
};

class EncoderPool {
 public:
  // Told of each job's end, on the UI thread.
  using Finished = std::function<void(const EncodeJob& job, EncodeEnd end)>;

  // `maxRunning` 0: one encoder per core.
  explicit EncoderPool(Finished finished, int maxRunning = 0);
  // Ends the encoders still running, as stop() does.
  ~EncoderPool();
  EncoderPool(const EncoderPool&) = delete;
  EncoderPool& operator=(const EncoderPool&) = delete;

  void add(const EncodeJob& job, KelStartProgram::Priority priority);
  // Watches an encoder already running, fed as its sound was made and now at the end of its input,
  // as one of its own.
  void adopt(std::shared_ptr<StreamedEncoding> fed);
  // Jobs running or waiting.
  bool busy() const { return !running_.empty() || !waiting_.empty(); }
  EncodingProgress progress() const;
  // Processes events until every job has ended. `stopWhen` is asked after each turn of events;
  // once it says true, the remaining jobs are stopped. `progressed`, when given, is told the
  // progress at the start and whenever it changes, and the whole at the end.
  void waitForAll(const std::function<bool()>& stopWhen,
                  const std::function<void(const EncodingProgress&)>& progressed = {});
  // Ends the running encoders at once and drops the waiting jobs; each is told as finished.
  void stop();

 private:
  struct Waiting {
    EncodeJob job;
    KelStartProgram::Priority priority;
  };
  struct Running {
    EncodeJob job;
    core::ChildProcess process;
    QString progressFile;                   // the encoder's standard error; "" when none could be made
    std::shared_ptr<StreamedEncoding> fed;  // the input of an adopted encoder
  };

  void startWaiting();
  void collectEnded();
  void ended(Running& job, EncodeEnd end);

  Finished finished_;
  int maxRunning_;
  std::deque<Waiting> waiting_;
  std::list<Running> running_;  // a list: a running process is never moved
  int endedSinceIdle_ = 0;      // jobs ended since the pool was last idle
  QTimer poll_;
};

}  // namespace Mp3Encoder

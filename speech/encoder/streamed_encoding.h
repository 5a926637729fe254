// An MP3 encoded while its sound is being made: the encoder reads the samples from a socket as
// they are written, so a render's MP3 is done moments after its last line instead of after a
// second pass over the whole WAV. Started on the user-interface thread; write() and endInput() on
// the thread that writes the sound (one at a time).
#pragma once

#include <core/process.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "encoder/mp3_encoder.h"
#include "support/outside_programs.h"

namespace Mp3Encoder {

// How long an encoder may take no byte of its input before it counts as stalled (stopped, or hung).
inline constexpr std::chrono::milliseconds kEncoderRefusalBound{30000};

class StreamedEncoding {
 public:
  // Starts the encoder for 16-bit samples of `sampleRate` and `channels`, writing job.mp3Path;
  // nothing when it is missing or could not be started. An encoder that takes no input for
  // `refusalBound` is ended, as it is at once when a termination signal arrives while it is waited
  // for: the sound's writer never hangs on it, and the encoder's status then says it failed.
  static std::unique_ptr<StreamedEncoding> start(
      const EncodeJob& job, int sampleRate, int channels, KelStartProgram::Priority priority,
      std::chrono::milliseconds refusalBound = kEncoderRefusalBound);
  // An encoder not taken over is ended.
  ~StreamedEncoding();
  StreamedEncoding(const StreamedEncoding&) = delete;
  StreamedEncoding& operator=(const StreamedEncoding&) = delete;

  // Hands samples to the encoder, waiting while it is behind; once it takes no more (it ended,
  // failed or stalled) the rest is dropped, and inputRefused() says so.
  void write(std::span<const uint8_t> bytes);
  // The sound is complete: the encoder finishes the MP3 and ends.
  void endInput();
  // Whether the encoder refused some of the sound: a write it did not take, or, once it has ended,
  // sound it left unread. Such an encoder failed whatever its exit status: its MP3 is short.
  bool inputRefused();
  // Ends the encoder at once (UI thread); what is written after is dropped.
  void stop();
  const EncodeJob& job() const { return job_; }
  // The encoder's process, for the caller to wait for; this object no longer ends it.
  core::ChildProcess takeProcess();

 private:
  StreamedEncoding(const EncodeJob& job, core::ChildProcess process, int socket,
                   std::chrono::milliseconds refusalBound);
  bool waitUntilWritable();
  void giveUp();

  EncodeJob job_;
  std::optional<core::ChildProcess> process_;
  const pid_t
      pid_;  // the writer's thread ends a stalled encoder by it: it is not reaped before its input ended
  const std::chrono::milliseconds refusalBound_;
  std::mutex mutex_;       // the socket's writer and its end
  const int socket_;       // kept until this goes: it tells whether the encoder read everything
  bool inputOpen_ = true;  // false once the input ended, or the encoder took no more
  bool inputRefused_ = false;
};

}  // namespace Mp3Encoder

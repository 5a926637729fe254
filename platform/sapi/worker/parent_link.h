// The worker's end of its socket to the parent: frames out, and the parent's frames in, kept in
// order until the worker handles them (a request may come while the worker speaks ahead).
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "engine_frames.h"

namespace sapi {

class ParentLink {
 public:
  // The socket is the worker's only one: the link has the system signal (SIGIO) when the parent's
  // bytes arrive, so that poll() reads only then.
  ParentLink(int socket, size_t maxFrame);

  // Sends everything; a parent that is gone ends the worker.
  void send(const std::vector<uint8_t>& bytes);
  // The parent's next frame, waiting for it; nothing when the parent closed the socket or sent
  // what is no frame.
  std::optional<Frame> next();
  // Takes in what the parent has sent meanwhile, without waiting; a parent that is gone ends the
  // worker. The engine asks at every piece of sound: most times nothing came, and no read is made.
  void poll();
  // The frames taken in and not yet handled, oldest first.
  std::deque<Frame>& inbox() { return inbox_; }

 private:
  enum class Read { Frames, Nothing, Gone };
  // Reads once (waiting when asked to) and queues the whole frames.
  Read readSome(bool wait);

  int socket_;
  FrameReader reader_;
  std::deque<Frame> inbox_;
  bool signalled_ = false;  // whether SIGIO tells of the parent's bytes; else poll() always reads
};

// Ends the worker at once: its parent is gone, nobody waits for what it would say.
[[noreturn]] void parentGone();

}  // namespace sapi

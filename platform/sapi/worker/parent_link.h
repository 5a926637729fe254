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
  ParentLink(int socket, size_t maxFrame) : socket_(socket), reader_(maxFrame) {}

  // Sends everything; a parent that is gone ends the worker.
  void send(const std::vector<uint8_t>& bytes);
  // The parent's next frame, waiting for it; nothing when the parent closed the socket or sent
  // what is no frame.
  std::optional<Frame> next();
  // Takes in what the parent has sent meanwhile, without waiting; a parent that is gone ends the
  // worker.
  void poll();
  // The frames taken in and not yet handled, oldest first.
  std::deque<Frame>& inbox() { return inbox_; }

 private:
  // Reads once (waiting when asked to) and queues the whole frames; false when the parent is gone.
  bool readSome(bool wait);

  int socket_;
  FrameReader reader_;
  std::deque<Frame> inbox_;
};

// Ends the worker at once: its parent is gone, nobody waits for what it would say.
[[noreturn]] void parentGone();

}  // namespace sapi

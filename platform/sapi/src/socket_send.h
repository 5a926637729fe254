// Sends a whole buffer on a stream socket, as both ends of the synthesis worker's socket do.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace sapi {

// False when the peer is gone (never a SIGPIPE), or when it has taken no byte for `silenceBoundMs`
// (a peer that stopped reading: its buffer is full); a negative bound waits as long as it takes.
// Also false as soon as `givenUp`, when given, answers true while the send waits: part of the
// bytes may be sent then.
bool sendWhole(int socket, std::span<const uint8_t> bytes, int silenceBoundMs = -1,
               const std::function<bool()>& givenUp = {});

}  // namespace sapi

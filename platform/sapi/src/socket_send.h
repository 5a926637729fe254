// Sends a whole buffer on a stream socket, as both ends of the synthesis worker's socket do.
#pragma once

#include <cstdint>
#include <span>

namespace sapi {

// False when the peer is gone (never a SIGPIPE).
bool sendWhole(int socket, std::span<const uint8_t> bytes);

}  // namespace sapi

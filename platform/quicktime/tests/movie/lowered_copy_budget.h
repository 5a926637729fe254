// The budget for packet copies lowered for one test, so that small movies reach it.
#pragma once

#include <cstdint>

#include "../../src/movie/avformat_movie.h"
#include "../../src/movie/packet_placer.h"

namespace qt::testing {

class LoweredCopyBudget {
 public:
  explicit LoweredCopyBudget(uint64_t bytes) { setPacketCopyBudget(bytes); }
  ~LoweredCopyBudget() { setPacketCopyBudget(kMaxPacketBytes); }
  LoweredCopyBudget(const LoweredCopyBudget&) = delete;
  LoweredCopyBudget& operator=(const LoweredCopyBudget&) = delete;
};

}  // namespace qt::testing

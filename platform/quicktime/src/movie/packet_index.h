// Where the packets of a movie read through libavformat that do not lie whole in its file are found
// again, when their copies would not fit in memory: the how-many-th packet libavformat hands out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quicktime/atom_reader.h"

namespace qt {

struct IndexedPacket {
  uint64_t offset = 0;  // where the sample offsets place it
  uint32_t size = 0;
  uint64_t ordinal = 0;  // its place among all the packets libavformat reads from the file
  int stream = 0;
  int64_t dts = 0;  // as libavformat gave it, in the stream's time base
};

struct PacketIndex {
  std::shared_ptr<const ByteSource> file;  // the movie's file, read through libavformat again
  std::vector<IndexedPacket> packets;      // by offset
};

// Reads the indexed packets' bytes through libavformat again: going on from where it stands,
// seeking near a packet further away, or starting over.
std::unique_ptr<ByteSource> packetIndexSource(std::shared_ptr<const PacketIndex> index);

}  // namespace qt

// Where the samples of a movie read through libavformat are kept. A packet that lies in the movie's
// file byte for byte (an AVI chunk) is read from there when it is needed; one that libavformat put
// together (an MPEG frame gathered from several packs) is copied into memory, within a budget;
// past it, such packets are indexed and read through libavformat again when they are needed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "packet_index.h"
#include "quicktime/atom_reader.h"
#include "quicktime/movie_description.h"

struct AVPacket;

namespace qt {

// The most bytes of packet copies one movie may hold in memory.
uint64_t packetCopyBudget();
// Tests lower it to reach it with small movies.
void setPacketCopyBudget(uint64_t bytes);

class PacketPlacer {
 public:
  PacketPlacer(std::shared_ptr<const ByteSource> file, size_t trackCount);

  // Sets the offset of `sample`, which holds `packet` (the `ordinal`-th packet read from the file),
  // the next sample of `track` (the `slot`-th track); false when it cannot be placed.
  bool place(size_t slot, TrackDescription& track, const AVPacket& packet, uint64_t ordinal, Sample& sample);
  // Gives `movie` the copies or the index, and marks the tracks whose samples are among them.
  void finish(MovieDescription& movie);

 private:
  struct Origin {
    uint64_t ordinal;
    int64_t dts;
  };
  bool liesInFile(const AVPacket& packet);
  bool copyFromFile(size_t slot, TrackDescription& track);
  void keep(const uint8_t* bytes, uint32_t size, int stream, const Origin& origin, uint64_t& offset);

  std::shared_ptr<const ByteSource> file_;
  std::vector<bool> copied_;                  // per track: its samples are copies
  std::vector<int> streams_;                  // per track
  std::vector<std::vector<Origin>> origins_;  // per track, per sample
  std::shared_ptr<std::vector<uint8_t>> copies_ = std::make_shared<std::vector<uint8_t>>();
  std::shared_ptr<PacketIndex> index_ = std::make_shared<PacketIndex>();
  uint64_t copiedBytes_ = 0;
  bool indexOnly_ = false;  // the copies passed the budget: only the index is kept
  std::vector<uint8_t> scratch_;
};

}  // namespace qt

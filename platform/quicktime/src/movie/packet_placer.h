// Where the samples of a movie read through libavformat are kept. A packet that lies in the movie's
// file byte for byte (an AVI chunk) is read from there when it is needed; one that libavformat put
// together (an MPEG frame gathered from several packs) is copied into memory, within a budget.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "quicktime/atom_reader.h"
#include "quicktime/movie_description.h"

struct AVPacket;

namespace qt {

// The most bytes of packet copies one movie may hold; a movie that needs more is refused.
uint64_t packetCopyBudget();
// Tests lower it to reach it with small movies.
void setPacketCopyBudget(uint64_t bytes);

class PacketPlacer {
 public:
  PacketPlacer(const ByteSource& file, size_t trackCount);

  // Sets the offset of `sample`, which holds `packet`, the next sample of `track` (the `slot`-th
  // track); false when its copy would pass the budget.
  bool place(size_t slot, TrackDescription& track, const AVPacket& packet, Sample& sample);
  // Gives `movie` the copies and marks the tracks whose samples are among them.
  void finish(MovieDescription& movie);

 private:
  bool liesInFile(const AVPacket& packet);
  bool copyFromFile(TrackDescription& track);
  bool keep(const uint8_t* bytes, size_t size, uint64_t& offset);

  const ByteSource& file_;
  std::vector<bool> copied_;  // per track: its samples are copies
  std::shared_ptr<std::vector<uint8_t>> copies_ = std::make_shared<std::vector<uint8_t>>();
  std::vector<uint8_t> scratch_;
};

}  // namespace qt

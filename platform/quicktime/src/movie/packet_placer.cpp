/*
 * Decides, packet by packet, where each track's samples live: at the packet's position in the
 * movie's file when its bytes match there, otherwise in one shared buffer of copies. place() is
 * called for each packet in read order and finish() once at the end. A track switches to copies at
 * its first packet that does not match, and its earlier file samples are then copied too. Every
 * copied packet also gets an index entry, so once the copies pass the budget the buffer is dropped
 * and finish() hands over only the index.
 */
#include "packet_placer.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include <atomic>
#include <cstring>

#include "avformat_movie.h"

namespace qt {
namespace {

// One value for every placer in the process; atomic, so setting it on one thread while another
// reads it is well defined.
std::atomic<uint64_t> copyBudget{kMaxPacketBytes};

}  // namespace

uint64_t packetCopyBudget() {
  return copyBudget.load();
}

void setPacketCopyBudget(uint64_t bytes) {
  copyBudget.store(bytes);
}

PacketPlacer::PacketPlacer(std::shared_ptr<const ByteSource> file, size_t trackCount)
    : file_(std::move(file)), copied_(trackCount), streams_(trackCount), origins_(trackCount) {
  index_->file = file_;
}

bool PacketPlacer::place(size_t slot, TrackDescription& track, const AVPacket& packet, uint64_t ordinal,
                         Sample& sample) {
  streams_[slot] = packet.stream_index;
  const Origin origin{ordinal, packet.dts};
  // Once a track is copied, later packets are copied even when they lie in the file, so all its
  // samples stay in one place.
  if (!copied_[slot] && liesInFile(packet)) {
    sample.offset = uint64_t(std::max<int64_t>(packet.pos, 0));
    origins_[slot].push_back(origin);
    return true;
  }
  // A track's samples are all in one place: the ones placed in the file so far are copied too.
  if (!copied_[slot] && !copyFromFile(slot, track)) return false;
  copied_[slot] = true;
  keep(packet.data, uint32_t(packet.size), packet.stream_index, origin, sample.offset);
  return true;
}

void PacketPlacer::finish(MovieDescription& movie) {
  for (size_t slot = 0; slot < copied_.size() && slot < movie.tracks.size(); ++slot)
    movie.tracks[slot].samplesAreCopies = copied_[slot];
  if (indexOnly_)
    movie.packetIndex = std::move(index_);
  else if (!copies_->empty())
    movie.packetCopies = std::move(copies_);
}

bool PacketPlacer::liesInFile(const AVPacket& packet) {
  // An empty packet has nothing to compare and counts as lying in the file; a negative pos means
  // libavformat gave no position to check.
  if (packet.size <= 0) return true;
  if (packet.pos < 0) return false;
  scratch_.resize(size_t(packet.size));
  return file_->read(uint64_t(packet.pos), scratch_.data(), scratch_.size()) &&
         std::memcmp(scratch_.data(), packet.data, scratch_.size()) == 0;
}

bool PacketPlacer::copyFromFile(size_t slot, TrackDescription& track) {
  for (size_t i = 0; i < track.samples.size() && i < origins_[slot].size(); ++i) {
    Sample& sample = track.samples[i];
    scratch_.resize(sample.size);
    if (!file_->read(sample.offset, scratch_.data(), scratch_.size())) return false;
    keep(scratch_.data(), sample.size, streams_[slot], origins_[slot][i], sample.offset);
  }
  origins_[slot].clear();  // no longer needed: the index holds them
  return true;
}

void PacketPlacer::keep(const uint8_t* bytes, uint32_t size, int stream, const Origin& origin,
                        uint64_t& offset) {
  // Offsets of copies are positions in the copies buffer and keep counting after the buffer is
  // dropped, so they match the offsets PacketIndexSource searches in the index.
  offset = copiedBytes_;
  copiedBytes_ += size;
  index_->packets.push_back({offset, size, origin.ordinal, stream, origin.dts});
  // Example: with a budget of 1000, copies of 600 and then 500 bytes bring copiedBytes_ to 1100,
  // which drops the whole buffer, the first 600 bytes included; the index still holds both
  // packets.
  if (!indexOnly_ && copiedBytes_ > packetCopyBudget()) {
    // Past the budget the copies go: the packets are read through libavformat again.
    indexOnly_ = true;
    copies_.reset();
  }
  if (!indexOnly_) copies_->insert(copies_->end(), bytes, bytes + size);
}

}  // namespace qt

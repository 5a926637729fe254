#include "packet_placer.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include <atomic>
#include <cstring>

#include "avformat_movie.h"

namespace qt {
namespace {

std::atomic<uint64_t> copyBudget{kMaxPacketBytes};

}  // namespace

uint64_t packetCopyBudget() {
  return copyBudget.load();
}

void setPacketCopyBudget(uint64_t bytes) {
  copyBudget.store(bytes);
}

PacketPlacer::PacketPlacer(const ByteSource& file, size_t trackCount) : file_(file), copied_(trackCount) {}

bool PacketPlacer::place(size_t slot, TrackDescription& track, const AVPacket& packet, Sample& sample) {
  if (!copied_[slot] && liesInFile(packet)) {
    sample.offset = uint64_t(std::max<int64_t>(packet.pos, 0));
    return true;
  }
  // A track's samples are all in one place: the ones placed in the file so far are copied too.
  if (!copied_[slot] && !copyFromFile(track)) return false;
  copied_[slot] = true;
  return keep(packet.data, size_t(packet.size), sample.offset);
}

void PacketPlacer::finish(MovieDescription& movie) {
  for (size_t slot = 0; slot < copied_.size() && slot < movie.tracks.size(); ++slot)
    movie.tracks[slot].samplesAreCopies = copied_[slot];
  if (!copies_->empty()) movie.packetCopies = std::move(copies_);
}

bool PacketPlacer::liesInFile(const AVPacket& packet) {
  if (packet.size <= 0) return true;
  if (packet.pos < 0) return false;
  scratch_.resize(size_t(packet.size));
  return file_.read(uint64_t(packet.pos), scratch_.data(), scratch_.size()) &&
         std::memcmp(scratch_.data(), packet.data, scratch_.size()) == 0;
}

bool PacketPlacer::copyFromFile(TrackDescription& track) {
  for (Sample& sample : track.samples) {
    scratch_.resize(sample.size);
    if (!file_.read(sample.offset, scratch_.data(), scratch_.size())) return false;
    if (!keep(scratch_.data(), scratch_.size(), sample.offset)) return false;
  }
  return true;
}

bool PacketPlacer::keep(const uint8_t* bytes, size_t size, uint64_t& offset) {
  if (size > packetCopyBudget() || copies_->size() > packetCopyBudget() - size) return false;
  offset = copies_->size();
  copies_->insert(copies_->end(), bytes, bytes + size);
  return true;
}

}  // namespace qt

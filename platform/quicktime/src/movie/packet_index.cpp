#include "packet_index.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "avformat_movie.h"
#include "avio_source.h"

namespace qt {
namespace {

// Packets read on rather than sought, and packets kept for the reads that follow.
constexpr uint64_t kReadAhead = 1024;
constexpr size_t kKeptPackets = 64;
// Packets read after a seek to find where it landed.
constexpr int kSeekSearch = 4096;

class PacketIndexSource : public ByteSource {
 public:
  explicit PacketIndexSource(std::shared_ptr<const PacketIndex> index) : index_(std::move(index)) {
    for (const IndexedPacket& packet : index_->packets) {
      byOrdinal_[packet.ordinal] = &packet;
      if (packet.dts != AV_NOPTS_VALUE) byTime_[{packet.stream, packet.dts}] = &packet;
    }
  }
  ~PacketIndexSource() override {
    av_packet_free(&packet_);
    closeSourceInput(&format_);
  }

  uint64_t size() const override {
    return index_->packets.empty() ? 0 : index_->packets.back().offset + index_->packets.back().size;
  }

  bool read(uint64_t offset, void* into, size_t length) const override {
    std::lock_guard lock(mutex_);
    auto* out = static_cast<uint8_t*>(into);
    while (length > 0) {
      const IndexedPacket* packet = packetAt(offset);
      const std::vector<uint8_t>* bytes = packet ? fetch(*packet) : nullptr;
      if (!bytes) return false;
      const size_t from = size_t(offset - packet->offset);
      const size_t part = std::min(length, bytes->size() - from);
      std::memcpy(out, bytes->data() + from, part);
      out += part, offset += part, length -= part;
    }
    return true;
  }

 private:
  const IndexedPacket* packetAt(uint64_t offset) const {
    const auto& packets = index_->packets;
    auto after = std::upper_bound(packets.begin(), packets.end(), offset,
                                  [](uint64_t at, const IndexedPacket& p) { return at < p.offset; });
    if (after == packets.begin()) return nullptr;
    const IndexedPacket& packet = *(after - 1);
    return offset < packet.offset + packet.size ? &packet : nullptr;
  }

  const std::vector<uint8_t>* fetch(const IndexedPacket& wanted) const {
    if (auto kept = kept_.find(wanted.ordinal); kept != kept_.end()) return &kept->second;
    if (!format_ || wanted.ordinal < next_ || wanted.ordinal - next_ > kReadAhead)
      if (!reposition(wanted)) return nullptr;
    while (next_ <= wanted.ordinal)
      if (!readNext()) return nullptr;
    auto kept = kept_.find(wanted.ordinal);
    return kept != kept_.end() && kept->second.size() == wanted.size ? &kept->second : nullptr;
  }

  bool open() const {
    closeSourceInput(&format_);
    kept_.clear();
    next_ = 0;
    if (!packet_) packet_ = av_packet_alloc();
    if (!packet_ || !index_->file || openSourceInput(&format_, *index_->file) < 0) return false;
    // As when the movie was read: the same packets in the same order.
    return avformat_find_stream_info(format_, nullptr) >= 0;
  }

  // Seeks to a little before `wanted` (further back each time the seek lands past it) and finds
  // which packet the seek landed on; else starts over.
  bool reposition(const IndexedPacket& wanted) const {
    if (!format_ && !open()) return false;
    if (wanted.dts == AV_NOPTS_VALUE || wanted.stream < 0 || unsigned(wanted.stream) >= format_->nb_streams)
      return open();
    const AVRational base = format_->streams[wanted.stream]->time_base;
    for (int64_t seconds : {0, 2, 10}) {
      const int64_t back = base.num > 0 ? seconds * base.den / base.num : 0;
      if (av_seek_frame(format_, wanted.stream, wanted.dts - back, AVSEEK_FLAG_BACKWARD) < 0) break;
      kept_.clear();
      if (const IndexedPacket* landed = landing(wanted)) {
        keep(landed->ordinal);
        next_ = landed->ordinal + 1;
        return true;
      }
    }
    return open();
  }

  // The first indexed packet read after a seek, when it comes no later than `wanted`.
  const IndexedPacket* landing(const IndexedPacket& wanted) const {
    for (int read = 0; read < kSeekSearch && av_read_frame(format_, packet_) >= 0; ++read) {
      auto found = byTime_.find({packet_->stream_index, packet_->dts});
      const IndexedPacket* landed = found != byTime_.end() ? found->second : nullptr;
      if (landed && landed->size == uint32_t(packet_->size) && landed->ordinal <= wanted.ordinal)
        return landed;  // the packet stays read, for the caller to keep
      av_packet_unref(packet_);
      if (landed && landed->ordinal > wanted.ordinal) return nullptr;
    }
    return nullptr;
  }

  bool readNext() const {
    if (av_read_frame(format_, packet_) < 0) return false;
    keep(next_++);
    return true;
  }

  // Keeps the packet just read when it is one of the index's, dropping the oldest kept.
  void keep(uint64_t ordinal) const {
    if (byOrdinal_.count(ordinal)) {
      kept_[ordinal].assign(packet_->data, packet_->data + packet_->size);
      if (kept_.size() > kKeptPackets) kept_.erase(kept_.begin());
    }
    av_packet_unref(packet_);
  }

  std::shared_ptr<const PacketIndex> index_;
  std::map<uint64_t, const IndexedPacket*> byOrdinal_;
  std::map<std::pair<int, int64_t>, const IndexedPacket*> byTime_;
  mutable std::mutex mutex_;
  mutable AVFormatContext* format_ = nullptr;
  mutable AVPacket* packet_ = nullptr;
  mutable uint64_t next_ = 0;  // the ordinal of the packet libavformat reads next
  mutable std::map<uint64_t, std::vector<uint8_t>> kept_;
};

}  // namespace

std::unique_ptr<ByteSource> packetIndexSource(std::shared_ptr<const PacketIndex> index) {
  return std::make_unique<PacketIndexSource>(std::move(index));
}

}  // namespace qt

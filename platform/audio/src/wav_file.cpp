/*
 * Reads and writes PCM WAV files, both plain RIFF with 32-bit sizes and RF64, whose sizes live in
 * a ds64 chunk. parseWavHeader walks the chunks in the first bytes of a file to find fmt and data,
 * and readWavFile then loads the data of PCM files. WavWriter first writes a header with size zero
 * and appends samples through a WavSink. It patches the sizes at close, or after every write when
 * keepWhole is set, and turns the header into RF64 by shifting the data once the sizes outgrow 32
 * bits. After a failed write it cuts the file back to whole frames and keeps the error.
 */
#include "audio/wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace audio {
namespace {

uint32_t le32(const uint8_t* p) {
  // The top byte is widened before its shift so that bit 31 does not overflow an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint64_t le64(const uint8_t* p) {
  return le32(p) | uint64_t(le32(p + 4)) << 32;
}
void put64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// Enough of a file to find the data chunk behind any ordinary set of leading chunks.
constexpr size_t kHeaderProbe = 64 * 1024;
// An RF64 file's 32-bit sizes say "see the ds64 chunk".
constexpr uint32_t kSizeInDs64 = 0xFFFFFFFF;
// The ds64 body is the RIFF size, the data size and the frame count at 8 bytes each, plus a 4-byte
// table count: 28 bytes.
constexpr uint32_t kDs64Size = 28;

// The 16-byte fmt chunk with its chunk header.
void putFmtChunk(std::vector<uint8_t>& h, const WaveFormat& format) {
  h.insert(h.end(), {'f', 'm', 't', ' '});
  put32(h, 16);
  put16(h, kWaveFormatPcm);
  put16(h, uint16_t(format.channels));
  put32(h, uint32_t(format.sampleRate));
  put32(h, uint32_t(format.bytesPerSecond()));
  put16(h, uint16_t(format.blockAlign()));
  put16(h, uint16_t(format.bitsPerSample));
}

}  // namespace

std::optional<WavInfo> parseWavHeader(std::span<const uint8_t> bytes, uint64_t fileSize) {
  if (bytes.size() < 12 ||
      (std::memcmp(bytes.data(), "RIFF", 4) != 0 && std::memcmp(bytes.data(), "RF64", 4) != 0) ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  std::optional<WavInfo> info;
  std::optional<uint64_t> ds64DataSize;
  bool haveFmt = false;
  size_t pos = 12;
  // Every chunk header must lie inside the probed bytes; a data chunk past them yields nullopt.
  while (pos + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + pos;
    uint32_t size = le32(chunk + 4);
    if (std::memcmp(chunk, "ds64", 4) == 0) {
      // The data size sits 8 bytes into the ds64 body, after the RIFF size.
      if (size < 16 || pos + 8 + 16 > bytes.size()) return std::nullopt;
      ds64DataSize = le64(chunk + 16);
    } else if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || pos + 8 + 16 > bytes.size()) return std::nullopt;
      const uint8_t* f = chunk + 8;
      WavInfo w;
      w.formatTag = le16(f);
      w.format.channels = le16(f + 2);
      w.format.sampleRate = int(le32(f + 4));
      // Only the tag, channels, rate and bits are read; the file's byte rate and block align are
      // ignored in favour of values derived from these.
      w.format.bitsPerSample = le16(f + 14);
      info = w;
      haveFmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFmt) return std::nullopt;
      info->dataOffset = pos + 8;
      uint64_t available = fileSize > info->dataOffset ? fileSize - info->dataOffset : 0;
      // 0xFFFFFFFF takes the ds64 size only when a ds64 chunk came earlier. The result is clamped
      // to the bytes the file really has after the data offset.
      const uint64_t stated = size == kSizeInDs64 && ds64DataSize ? *ds64DataSize : size;
      info->dataSize = std::min<uint64_t>(stated, available);
      if (info->format.channels <= 0 || info->format.sampleRate <= 0 ||
          (info->format.bitsPerSample != 8 && info->format.bitsPerSample != 16))
        return std::nullopt;
      // Cut to whole frames: with a block align of 4, 1003 bytes become 1000.
      info->dataSize -= info->dataSize % info->format.blockAlign();
      return info;
    }
    pos += 8 + size + (size & 1);  // chunks are padded to even sizes
  }
  return std::nullopt;
}

std::optional<WavInfo> readWavHeader(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> head(kHeaderProbe);
  in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  // A file shorter than the probe leaves only the bytes actually read.
  head.resize(size_t(in.gcount()));
  std::error_code ec;
  uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  return parseWavHeader(head, size);
}

std::vector<uint8_t> wavHeader(const WaveFormat& format, uint32_t dataSize) {
  std::vector<uint8_t> h;
  h.reserve(kWavHeaderSize);
  h.insert(h.end(), {'R', 'I', 'F', 'F'});
  put32(h, 36 + dataSize);
  h.insert(h.end(), {'W', 'A', 'V', 'E'});
  putFmtChunk(h, format);
  h.insert(h.end(), {'d', 'a', 't', 'a'});
  put32(h, dataSize);
  return h;
}

std::vector<uint8_t> rf64Header(const WaveFormat& format, uint64_t dataSize) {
  std::vector<uint8_t> h;
  h.reserve(kRf64HeaderSize);
  h.insert(h.end(), {'R', 'F', '6', '4'});
  put32(h, kSizeInDs64);
  h.insert(h.end(), {'W', 'A', 'V', 'E', 'd', 's', '6', '4'});
  put32(h, kDs64Size);
  put64(h, kRf64HeaderSize - 8 + dataSize);  // the RIFF size
  put64(h, dataSize);
  put64(h, dataSize / uint64_t(std::max(format.blockAlign(), 1)));  // sample frames
  put32(h, 0);                                                      // no table of other chunk sizes
  putFmtChunk(h, format);
  h.insert(h.end(), {'d', 'a', 't', 'a'});
  put32(h, kSizeInDs64);
  return h;
}

std::optional<WavData> readWavFile(const std::filesystem::path& file) {
  auto info = readWavHeader(file);
  // parseWavHeader accepts any format tag; only PCM data is loaded here.
  if (!info || info->formatTag != kWaveFormatPcm) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  in.seekg(std::streamoff(info->dataOffset));
  WavData data{info->format, std::vector<uint8_t>(info->dataSize)};
  in.read(reinterpret_cast<char*>(data.samples.data()), std::streamsize(data.samples.size()));
  // A short read, such as a file shrinking between the two opens, gives nullopt.
  if (uint64_t(in.gcount()) != info->dataSize) return std::nullopt;
  return data;
}

WavWriter::~WavWriter() {
  close();
}

bool WavWriter::open(const std::filesystem::path& file, const WaveFormat& format, bool keepWhole) {
  auto sink = std::make_unique<FileWavSink>();
  return sink->open(file) && open(std::move(sink), format, keepWhole);
}

bool WavWriter::open(std::unique_ptr<WavSink> sink, const WaveFormat& format, bool keepWhole) {
  close();
  sink_ = std::move(sink);
  format_ = format;
  dataSize_ = 0;
  keepWhole_ = keepWhole;
  rf64_ = false;
  // Written and flushed at once, so the file is a valid empty WAV before any sample arrives.
  if (!sink_->append(wavHeader(format_, 0)) || !sink_->flush()) {
    close();
    return false;
  }
  return true;
}

bool WavWriter::write(std::span<const uint8_t> samples) {
  if (!sink_ || writeError_ != 0) return false;
  if (samples.empty()) return true;
  const bool appended = sink_->append(samples);
  if (appended) dataSize_ += samples.size();
  // With keepWhole the header is patched after every write, so the file on disk always states its
  // own sizes.
  if (appended && (!keepWhole_ || writeSizes())) return true;
  writeError_ = errno != 0 ? errno : EIO;
  // If the append failed, some of its bytes may still have reached the file, so up to all of them
  // may be kept.
  keepWritten(dataSize_ + (appended ? 0 : samples.size()));
  return false;
}

// After a failed write: the file keeps the whole frames that reached it, and its header says how
// many (the header's bytes are there already, so they can still be written).
bool WavWriter::keepWritten(uint64_t mostData) {
  // With a 44-byte header, mostData 1000 and 1046 bytes on disk, data is 1002; a block align of 4
  // makes it 1000, and the file is cut again to 1044.
  const uint64_t headerSize = rf64_ ? kRf64HeaderSize : kWavHeaderSize;
  const auto size = sink_->keepWritten(headerSize + mostData);
  if (!size) return false;
  const uint64_t data = *size > headerSize ? *size - headerSize : 0;
  dataSize_ = data - data % uint64_t(std::max(format_.blockAlign(), 1));
  return (dataSize_ == data || sink_->keepWritten(headerSize + dataSize_)) && writeSizes();
}

// Patches the sizes of the header; past the 32-bit sizes the header becomes the RF64 one, for which
// the data first moves on by the difference.
bool WavWriter::writeSizes() {
  bool ok = true;
  // If the shift fails, rf64_ stays false and no sizes are written, leaving the earlier header as
  // it was.
  if (!rf64_ && dataSize_ > kLargestRiffData) {
    ok = sink_->shiftTail(kWavHeaderSize, kRf64HeaderSize - kWavHeaderSize);
    rf64_ = ok;
  }
  if (rf64_) {
    ok = sink_->overwrite(0, rf64Header(format_, dataSize_));
  } else if (ok) {
    // In the 44-byte plain header, the RIFF size sits at byte 4 and the data size at byte 40.
    const auto header = wavHeader(format_, uint32_t(dataSize_));
    ok = sink_->overwrite(4, std::span(header).subspan(4, 4)) &&
         sink_->overwrite(40, std::span(header).subspan(40, 4));
  }
  // Flushed even when a patch failed, so any earlier writes still reach the file.
  return sink_->flush() && ok;
}

bool WavWriter::close() {
  if (!sink_) return true;
  // Still fails when an earlier write failed, even if the sizes and close succeed.
  const bool sized = writeSizes();
  const bool closed = sink_->close();
  sink_.reset();
  return sized && closed && writeError_ == 0;
}

}  // namespace audio

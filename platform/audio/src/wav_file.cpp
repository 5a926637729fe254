#include "audio/wav_file.h"

#include <cstring>
#include <fstream>

namespace audio {
namespace {

uint32_t le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// Enough of a file to find the data chunk behind any ordinary set of leading chunks.
constexpr size_t kHeaderProbe = 64 * 1024;

}  // namespace

std::optional<WavInfo> parseWavHeader(std::span<const uint8_t> bytes, uint64_t fileSize) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  std::optional<WavInfo> info;
  bool haveFmt = false;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + pos;
    uint32_t size = le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || pos + 8 + 16 > bytes.size()) return std::nullopt;
      const uint8_t* f = chunk + 8;
      WavInfo w;
      w.formatTag = le16(f);
      w.format.channels = le16(f + 2);
      w.format.sampleRate = int(le32(f + 4));
      w.format.bitsPerSample = le16(f + 14);
      info = w;
      haveFmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFmt) return std::nullopt;
      info->dataOffset = pos + 8;
      uint64_t available = fileSize > info->dataOffset ? fileSize - info->dataOffset : 0;
      info->dataSize = std::min<uint64_t>(size, available);
      if (info->format.channels <= 0 || info->format.sampleRate <= 0 ||
          (info->format.bitsPerSample != 8 && info->format.bitsPerSample != 16))
        return std::nullopt;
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
  h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(h, 16);
  put16(h, kWaveFormatPcm);
  put16(h, uint16_t(format.channels));
  put32(h, uint32_t(format.sampleRate));
  put32(h, uint32_t(format.bytesPerSecond()));
  put16(h, uint16_t(format.blockAlign()));
  put16(h, uint16_t(format.bitsPerSample));
  h.insert(h.end(), {'d', 'a', 't', 'a'});
  put32(h, dataSize);
  return h;
}

std::optional<WavData> readWavFile(const std::filesystem::path& file) {
  auto info = readWavHeader(file);
  if (!info || info->formatTag != kWaveFormatPcm) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  in.seekg(std::streamoff(info->dataOffset));
  WavData data{info->format, std::vector<uint8_t>(info->dataSize)};
  in.read(reinterpret_cast<char*>(data.samples.data()), std::streamsize(data.samples.size()));
  if (uint64_t(in.gcount()) != info->dataSize) return std::nullopt;
  return data;
}

WavWriter::~WavWriter() {
  close();
}

bool WavWriter::open(const std::filesystem::path& file, const WaveFormat& format, bool keepWhole) {
  close();
  file_ = std::fopen(file.c_str(), "wb");
  if (!file_) return false;
  format_ = format;
  dataSize_ = 0;
  keepWhole_ = keepWhole;
  auto header = wavHeader(format_, 0);
  if (std::fwrite(header.data(), 1, header.size(), file_) != header.size() || std::fflush(file_) != 0) {
    close();
    return false;
  }
  return true;
}

bool WavWriter::write(std::span<const uint8_t> samples) {
  if (!file_) return false;
  if (samples.empty()) return true;
  if (std::fwrite(samples.data(), 1, samples.size(), file_) != samples.size()) return false;
  dataSize_ += uint32_t(samples.size());
  return !keepWhole_ || writeSizes();
}

// Patches the two sizes of the header and returns to the end of the data.
bool WavWriter::writeSizes() {
  auto header = wavHeader(format_, dataSize_);
  bool ok = std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(header.data() + 4, 1, 4, file_) == 4 &&
            std::fseek(file_, 40, SEEK_SET) == 0 && std::fwrite(header.data() + 40, 1, 4, file_) == 4 &&
            std::fseek(file_, 0, SEEK_END) == 0;
  return std::fflush(file_) == 0 && ok;
}

void WavWriter::close() {
  if (!file_) return;
  writeSizes();
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace audio

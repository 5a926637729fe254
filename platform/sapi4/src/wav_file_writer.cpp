/*
 * Writes a 16-bit mono PCM WAV file a piece at a time. create opens the file and writes a 44-byte
 * header with a data length of zero. Each append writes its samples at the end, then rewrites the
 * header with the running data length, seeking back to offset 0 and flushing. append needs a
 * successful create first, and it shares dataBytes_ and sampleRate_ with writeHeader.
 */
#include "wav_file_writer.h"

#include <array>
#include <limits>
#include <vector>

namespace sapi4 {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
// 1 channel × 16 bits / 8 = 2 bytes per frame.
constexpr uint32_t kBytesPerFrame = kChannels * kBitsPerSample / 8;
constexpr uint32_t kHeaderBytes = 44;

void put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

WavFileWriter::~WavFileWriter() {
  if (file_) std::fclose(file_);
}

bool WavFileWriter::create(const std::string& path, int sampleRate) {
  // Calling create again closes the earlier file and starts the count from zero.
  if (file_) std::fclose(file_);
  dataBytes_ = 0;
  sampleRate_ = sampleRate;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  if (!writeHeader()) {
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

bool WavFileWriter::append(const int16_t* samples, size_t count, int sampleRate) {
  if (!file_ || sampleRate != sampleRate_) return false;
  const uint64_t bytes = uint64_t{count} * kBytesPerFrame;
  // The RIFF size field holds 36 + dataBytes_, so the data is capped to keep that sum within 32
  // bits; a refused append writes nothing.
  if (dataBytes_ + bytes > std::numeric_limits<uint32_t>::max() - kHeaderBytes) return false;
  // writeHeader leaves the position just past the header, so each append must seek back to the
  // end.
  std::fseek(file_, 0, SEEK_END);
  std::vector<uint8_t> le(bytes);
  // Each sample's bit pattern is written low byte first, so -2 becomes FE FF.
  for (size_t i = 0; i < count; ++i) put16(&le[2 * i], static_cast<uint16_t>(samples[i]));
  if (std::fwrite(le.data(), 1, le.size(), file_) != le.size()) return false;
  dataBytes_ += static_cast<uint32_t>(bytes);
  return writeHeader();
}

bool WavFileWriter::writeHeader() {
  std::array<uint8_t, kHeaderBytes> h{};
  const auto tag = [&](size_t at, const char* text) {
    for (size_t i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(text[i]);
  };
  tag(0, "RIFF");
  // The chunk size leaves out the 8 bytes of "RIFF" and the size field itself: 6 data bytes give
  // 36 + 6 = 42.
  put32(&h[4], kHeaderBytes - 8 + dataBytes_);
  tag(8, "WAVE");
  tag(12, "fmt ");
  put32(&h[16], 16);
  put16(&h[20], kFormatPcm);
  put16(&h[22], kChannels);
  put32(&h[24], static_cast<uint32_t>(sampleRate_));
  // Byte rate: at 8000 Hz this is 8000 × 2 = 16000.
  put32(&h[28], static_cast<uint32_t>(sampleRate_) * kBytesPerFrame);
  put16(&h[32], kBytesPerFrame);
  put16(&h[34], kBitsPerSample);
  tag(36, "data");
  put32(&h[40], dataBytes_);
  if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) return false;
  return std::fflush(file_) == 0;
}

}  // namespace sapi4

// WAV files: reading the header of a PCM file and writing a PCM file with an exact 44-byte header.
//
// Summary: readWavHeader() accepts fmt chunks of 16 and 18 bytes (and longer ones), skips chunks it
// does not know and finds the data chunk. WavWriter writes the canonical header (RIFF, a 16-byte
// fmt chunk, data) and sets its sizes at close(); with keepWhole it also keeps them correct after
// every write, so that another process can read the file while it grows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/audio_format.h"

namespace audio {

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr int kWavHeaderSize = 44;

struct WavInfo {
  uint16_t formatTag = kWaveFormatPcm;
  WaveFormat format;
  uint64_t dataOffset = 0;  // byte offset of the first sample in the file
  uint64_t dataSize = 0;    // bytes of sample data (cut to what the file really holds)
};

// Parses the header of a RIFF WAVE file held in memory or read from a file.
std::optional<WavInfo> parseWavHeader(std::span<const uint8_t> bytes, uint64_t fileSize);
std::optional<WavInfo> readWavHeader(const std::filesystem::path& file);

// The 44-byte header of a PCM file holding dataSize bytes of samples.
std::vector<uint8_t> wavHeader(const WaveFormat& format, uint32_t dataSize);

// Reads a whole PCM WAV file: its format and its sample bytes.
struct WavData {
  WaveFormat format;
  std::vector<uint8_t> samples;
};
std::optional<WavData> readWavFile(const std::filesystem::path& file);

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates (or replaces) the file and writes the header for an empty data chunk.
  bool open(const std::filesystem::path& file, const WaveFormat& format, bool keepWhole = false);
  bool isOpen() const { return file_ != nullptr; }
  // Appends sample bytes (in the writer's format).
  bool write(std::span<const uint8_t> samples);
  uint32_t dataSize() const { return dataSize_; }
  const WaveFormat& format() const { return format_; }
  void close();

 private:
  std::FILE* file_ = nullptr;
  WaveFormat format_;
  uint32_t dataSize_ = 0;
  bool keepWhole_ = false;

  bool writeSizes();
};

}  // namespace audio

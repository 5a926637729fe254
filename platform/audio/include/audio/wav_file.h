// WAV files: reading the header of a PCM file and writing a PCM file with an exact 44-byte header.
//
// Summary: readWavHeader() accepts fmt chunks of 16 and 18 bytes (and longer ones), skips chunks it
// does not know and finds the data chunk, in RIFF files and in RF64 files (whose sizes above 4 GiB
// are in a "ds64" chunk). WavWriter writes the canonical header (RIFF, a 16-byte fmt chunk, data)
// and sets its sizes at close(); with keepWhole it also keeps them correct after every write, so
// that another process can read the file while it grows. A write that fails (a full disk) leaves
// the file holding the frames that were written, with sizes that say so. Data that outgrows the 32-bit sizes
// turns the file into RF64 (its data moves 36 bytes on to make room for the ds64 chunk), so nothing is cut; a
// file below the limit stays byte for byte the canonical one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/audio_format.h"
#include "audio/wav_sink.h"

namespace audio {

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr int kWavHeaderSize = 44;
inline constexpr int kRf64HeaderSize = 80;
// The most sample bytes whose RIFF size (36 more) still fits 32 bits.
inline constexpr uint64_t kLargestRiffData = 0xFFFFFFFFull - 36;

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
// The 80-byte RF64 header (RF64, ds64, fmt, data) of a PCM file of any size.
std::vector<uint8_t> rf64Header(const WaveFormat& format, uint64_t dataSize);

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
  // The same into another sink (tests use one that holds no gigabytes).
  bool open(std::unique_ptr<WavSink> sink, const WaveFormat& format, bool keepWhole = false);
  bool isOpen() const { return sink_ != nullptr; }
  // Appends sample bytes (in the writer's format). When they cannot all be written the file keeps
  // the whole frames it holds, its header says so, and every later write is refused: the file is
  // cut, never left claiming sound it lacks.
  bool write(std::span<const uint8_t> samples);
  // The system's error number of the write that failed, 0 while none did.
  int writeError() const { return writeError_; }
  uint64_t dataSize() const { return dataSize_; }
  const WaveFormat& format() const { return format_; }
  // Sets the sizes and closes; false when the file could not be completed.
  bool close();

 private:
  std::unique_ptr<WavSink> sink_;
  WaveFormat format_;
  uint64_t dataSize_ = 0;
  bool keepWhole_ = false;
  bool rf64_ = false;
  int writeError_ = 0;

  bool writeSizes();
  bool keepWritten(uint64_t mostData);
};

}  // namespace audio

// A 16-bit mono PCM WAV file that grows as samples are appended; its header is brought up to
// date after each append, so the file is whole whenever nobody is writing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace sapi4 {

class WavFileWriter {
 public:
  WavFileWriter() = default;
  ~WavFileWriter();
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;

  // Creates or replaces the file with an empty WAV of the given rate.
  bool create(const std::string& path, int sampleRate);
  // Samples at another rate than the file's are refused.
  bool append(const int16_t* samples, size_t count, int sampleRate);
  int sampleRate() const { return sampleRate_; }
  bool isOpen() const { return file_ != nullptr; }

 private:
  bool writeHeader();

  std::FILE* file_ = nullptr;
  int sampleRate_ = 0;
  uint32_t dataBytes_ = 0;
};

}  // namespace sapi4

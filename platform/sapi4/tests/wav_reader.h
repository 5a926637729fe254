// Reads back the 16-bit mono WAV files that the engines write, for the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sapi4::testing {

struct WavData {
  int sampleRate = 0;
  std::vector<int16_t> samples;
};

// Takes the sample rate from offset 24 and the data size from offset 40, copying the bytes as the
// host lays out integers. It returns an empty WavData for a file shorter than 44 bytes, a file
// without "RIFF", or a declared size larger than the bytes after the header.
inline WavData readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  WavData wav;
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return wav;
  std::memcpy(&wav.sampleRate, &bytes[24], 4);
  uint32_t dataBytes = 0;
  std::memcpy(&dataBytes, &bytes[40], 4);
  if (dataBytes > bytes.size() - 44) return wav;
  // An odd byte count drops its last byte.
  wav.samples.resize(dataBytes / 2);
  if (!wav.samples.empty()) std::memcpy(wav.samples.data(), &bytes[44], wav.samples.size() * 2);
  return wav;
}

}  // namespace sapi4::testing

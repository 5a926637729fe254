// What the sound mixer and engine tests share: a sink file per test case, sample blocks whose
// frames can be told apart, and waiting for the mixing thread.
#pragma once

#include <gtest/gtest.h>
#include <scratch_files.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "audio/wav_file.h"
#include "quicktime/sound_manager.h"

namespace cinebox {

// 16-bit mono samples whose value is first + frame number.
inline std::vector<std::uint8_t> rampSamples(std::size_t frames, int first = 1) {
  std::vector<std::uint8_t> bytes(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    auto v = std::int16_t(first + int(i % 30000));
    bytes[2 * i] = std::uint8_t(v & 0xFF);
    bytes[2 * i + 1] = std::uint8_t((v >> 8) & 0xFF);
  }
  return bytes;
}

inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Gives each case its own sink file and closes the audio output after it.
class SinkFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink = testmain::scratch("sink.wav");
    setenv("AUDIO_SINK_FILE", sink.c_str(), 1);
    // A mono 22,050 Hz device, so that the 16-bit mono blocks played arrive in it byte for byte.
    setenv("AUDIO_SINK_FORMAT", "22050:1", 1);
    qt::clearSoundTranscript();
  }
  void TearDown() override {
    qt::closeSoundOutput();
    unsetenv("AUDIO_SINK_FORMAT");
  }
  std::vector<std::uint8_t> sinkBytes() const {
    auto data = audio::readWavFile(sink);
    return data ? data->samples : std::vector<std::uint8_t>{};
  }
  // The Sound Manager commands queued so far, as (command, frames of a bufferCmd or param1).
  static std::vector<std::pair<std::uint16_t, std::uint32_t>> queuedCommands() {
    std::vector<std::pair<std::uint16_t, std::uint32_t>> out;
    for (const auto& call : qt::soundTranscript())
      if (call.what == "sndDoCommand")
        out.emplace_back(call.command.cmd, call.command.cmd == qt::kBufferCmd
                                               ? call.frames
                                               : std::uint32_t(call.command.param1));
    return out;
  }
  std::filesystem::path sink;
};

}  // namespace cinebox

/*
 * Drives a waveaudio buffer through MCI command strings and the structured calls, recording from
 * the file source and playing to the file sink, both chosen through environment variables. The
 * helpers build a source WAV, turn a WaveFormat into the structure setWaveFormat takes, send a
 * command that must succeed, and poll a condition until it holds.
 */
#include "audio/mci.h"

#include <gtest/gtest.h>
#include <scratch_files.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "audio/mixer.h"
#include "audio/wav_file.h"

namespace audio {
namespace {

using testmain::fileBytes;
using testmain::scratch;

// A WAV of a byte ramp in `format`, made the file source of the process.
std::filesystem::path makeSource(const WaveFormat& format, size_t bytes) {
  auto path = scratch("source.wav");
  std::vector<uint8_t> samples(bytes);
  // The ramp wraps in uint8_t, so neighbouring bytes differ and a dropped, doubled or shifted byte
  // shows in the saved file.
  for (size_t i = 0; i < bytes; ++i) samples[i] = uint8_t(i * 7 + 3);
  WavWriter w;
  EXPECT_TRUE(w.open(path, format));
  EXPECT_TRUE(w.write(samples));
  w.close();
  // Recording reads the process's file source, so this must be set before "record" is sent.
  setenv("AUDIO_SOURCE_FILE", path.c_str(), 1);
  return path;
}

MciWaveFormat record(const WaveFormat& f) {
  return {1,
          uint16_t(f.channels),
          uint32_t(f.sampleRate),
          uint32_t(f.bytesPerSecond()),
          uint16_t(f.blockAlign()),
          uint16_t(f.bitsPerSample)};
}

std::string ask(Mci& mci, const std::string& command) {
  // 260 is the reply buffer size; a smaller one makes a long answer fail with
  // kMciErrReturnTooSmall.
  MciReply r = mci.sendString(command, 260);
  EXPECT_EQ(r.error, kMciOk) << command;
  return r.text;
}

bool waitFor(const std::function<bool()>& done) {
  // Polls every 10 ms until done() holds or 60 seconds pass.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a fault's limit only
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(Mci, RecordingFromTheFileSourceSavesTheSameWavInTheChosenFormat) {
  const WaveFormat format{8000, 16, 2};
  // 8000 Hz × 2 channels × 2 bytes is 32000 bytes a second, so 3200 bytes last 100 ms.
  auto source = makeSource(format, 3200);  // 100 ms
  MciSession mci;
  ask(mci, "open new type waveaudio alias Buf");
  // Aliases match regardless of case: "buf" finds the device opened as "Buf".
  uint32_t id = mci.deviceId("buf");
  ASSERT_NE(id, 0u);
  ASSERT_EQ(mci.setWaveFormat(id, record(format)), kMciOk);
  uint32_t mode = 0;
  ASSERT_EQ(mci.statusMode(id, mode), kMciOk);
  EXPECT_EQ(mode, kMciModeStop);

  ask(mci, "record Buf");
  EXPECT_EQ(ask(mci, "status Buf mode"), "recording");
  ask(mci, "set Buf time format bytes");
  ASSERT_TRUE(waitFor([&] { return ask(mci, "status Buf length") == "3200"; }));
  ask(mci, "stop Buf");
  EXPECT_EQ(ask(mci, "status Buf mode"), "stopped");
  ask(mci, "set Buf time format ms");
  // In milliseconds the same 3200 bytes read as 3200 / 32000 s = 100.
  EXPECT_EQ(ask(mci, "status Buf length"), "100");
  EXPECT_EQ(ask(mci, "status Buf channels"), "2");
  EXPECT_EQ(ask(mci, "status Buf bitspersample"), "16");
  EXPECT_EQ(ask(mci, "status Buf samplespersec"), "8000");

  // The blank in the file name needs the quotes added to the save command.
  auto saved = scratch("with blank.wav");
  ask(mci, "save Buf \"" + saved.string() + "\"");
  // The saved WAV has to match the source byte for byte, header included.
  EXPECT_EQ(fileBytes(saved), fileBytes(source));
}

TEST(Mci, PauseDropsWhatComesInAndResumeGoesOn) {
  makeSource(WaveFormat{11025, 8, 1}, 11025);  // one second at the default format
  MciSession mci;
  ask(mci, "open new type waveaudio alias B");
  ask(mci, "record B");
  // Resume is refused while recording is not paused.
  EXPECT_NE(mci.sendString("resume B", 0).error, kMciOk);
  ask(mci, "pause B");
  EXPECT_EQ(ask(mci, "status B mode"), "paused");
  ask(mci, "set B time format bytes");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  std::string held = ask(mci, "status B length");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // Unchanged after another 150 ms: captured sound is dropped while paused, not held back.
  EXPECT_EQ(ask(mci, "status B length"), held);
  ask(mci, "resume B");
  EXPECT_EQ(ask(mci, "status B mode"), "recording");
  ask(mci, "stop B");
}

TEST(Mci, PlaybackGoesToTheSinkAndEndsInStop) {
  const WaveFormat format{8000, 8, 1};
  // 800 bytes at 8000 bytes a second is 100 ms of sound.
  makeSource(format, 800);
  auto sink = scratch("sink.wav");
  setenv("AUDIO_SINK_FILE", sink.c_str(), 1);
  {
    MciSession mci;
    ask(mci, "open new type waveaudio alias B");
    uint32_t id = mci.deviceId("B");
    ASSERT_EQ(mci.setWaveFormat(id, record(format)), kMciOk);
    ask(mci, "record B");
    ask(mci, "set B time format bytes");
    ASSERT_TRUE(waitFor([&] { return ask(mci, "status B length") == "800"; }));
    ask(mci, "stop B");
    // Plays the second half, starting 400 bytes in.
    ask(mci, "play B from 400");
    ASSERT_TRUE(waitFor([&] {
      uint32_t mode = 0;
      mci.statusMode(id, mode);
      return mode == kMciModeStop;
    }));
    // When playback ends on its own, the position is the buffer's length.
    EXPECT_EQ(ask(mci, "status B position"), "800");
    // 801 is one byte past the 800-byte length.
    EXPECT_EQ(mci.sendString("play B from 801", 0).error, kMciErrOutOfRange);
  }
  // The mixer is shut down before the sink file is read back.
  Mixer::instance().shutdown();
  unsetenv("AUDIO_SINK_FILE");
  auto played = readWavFile(sink);
  ASSERT_TRUE(played);
  // The sink holds at least the 400 bytes played from 400 to 800.
  ASSERT_GE(played->samples.size(), 400u);
}

TEST(Mci, RefusesWhatItCannotDo) {
  makeSource(WaveFormat{8000, 8, 1}, 8000);
  MciSession mci;
  struct Case {
    std::string command;
    uint32_t error;
  } cases[] = {
      {"record Nobody", kMciErrUnknownDevice},
      {"jump B", kMciErrUnknownCommand},
      {"", kMciErrUnknownCommand},
      {"open new type cdaudio alias C", kMciErrBadArgument},
      {"open new type waveaudio", kMciErrBadArgument},
      {"open new type waveaudio alias b", kMciErrAliasInUse},
      {"save B my file.wav", kMciErrBadArgument},
      {"save B \"open quote.wav", kMciErrUnknownCommand},
      {"set B time format frames", kMciErrBadArgument},
      {"status B colour", kMciErrBadArgument},
      {"play B from ten", kMciErrBadArgument},
      {"save B " + scratch("no/such/folder/x.wav").string(), kMciErrFile},
  };
  ask(mci, "open new type waveaudio alias B");
  for (const auto& c : cases) EXPECT_EQ(mci.sendString(c.command, 260).error, c.error) << c.command;
  // A 4-character reply buffer cannot hold "stopped".
  EXPECT_EQ(mci.sendString("status B mode", 4).error, kMciErrReturnTooSmall);
  // A buffer size of 0 asks for no text, so the reply text stays empty.
  EXPECT_EQ(mci.sendString("status B mode", 0).text, "");

  uint32_t id = mci.deviceId("B");
  MciWaveFormat bad = record(WaveFormat{8000, 16, 2});
  // 16-bit stereo needs 4 bytes per block; 2 does not fit the rest of the format.
  bad.blockAlign = 2;
  EXPECT_EQ(mci.setWaveFormat(id, bad), kMciErrBadArgument);
  EXPECT_EQ(mci.setWaveInput(id, 99), kMciErrOutOfRange);
  ask(mci, "record B");
  // Format changes are refused while recording.
  EXPECT_EQ(mci.setWaveFormat(id, record(WaveFormat{8000, 8, 1})), kMciErrWrongMode);
  EXPECT_EQ(mci.sendString("play B", 0).error, kMciErrWrongMode);
  ask(mci, "stop B");

  ask(mci, "close all");
  EXPECT_EQ(mci.deviceId("B"), 0u);
  uint32_t mode = 0;
  // After close all, the old id no longer names a device.
  EXPECT_EQ(mci.statusMode(id, mode), kMciErrUnknownDevice);
  EXPECT_EQ(mci.sendString("close B", 0).error, kMciErrUnknownDevice);
}

}  // namespace
}  // namespace audio

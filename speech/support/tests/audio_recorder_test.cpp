/*
 * Tests AudioRecorder through a command interpreter that writes down each call before passing it
 * to a real session, so each test can compare the exact sequence of commands and then check what
 * reached the device. A fixture writes a short source recording and names the source and sink
 * files in the environment. Its polling helpers talk to the real session directly, so their
 * queries stay out of the log. The tests cover a record, play, save and close round trip, calls in
 * the wrong state, format arithmetic, and statistics after a reopen and after a close.
 */
#include "support/audio_recorder.h"

#include <gtest/gtest.h>
#include <scratch_files.h>

#include <audio/mci.h>
#include <audio/wav_file.h>
#include <forms/dialogs.h>
#include <forms/form.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using testmain::fileBytes;
using testmain::scratch;

// Passes every command on to a real interpreter and writes it down.
class LoggingMci : public audio::Mci {
 public:
  audio::MciReply sendString(const std::string& command, size_t returnSize) override {
    log.push_back("\"" + command + "\" " + std::to_string(returnSize));
    return real.sendString(command, returnSize);
  }
  uint32_t deviceId(const std::string& alias) override {
    log.push_back("id " + alias);
    return real.deviceId(alias);
  }
  uint32_t statusMode(uint32_t id, uint32_t& mode) override {
    log.push_back("mode #" + std::to_string(id));
    return real.statusMode(id, mode);
  }
  uint32_t setWaveInput(uint32_t id, uint32_t input) override {
    log.push_back("input #" + std::to_string(id) + " " + std::to_string(input));
    return real.setWaveInput(id, input);
  }
  uint32_t setWaveOutput(uint32_t id, uint32_t output) override {
    log.push_back("output #" + std::to_string(id) + " " + std::to_string(output));
    return real.setWaveOutput(id, output);
  }
  uint32_t setWaveFormat(uint32_t id, const audio::MciWaveFormat& f) override {
    log.push_back("format #" + std::to_string(id) + " tag " + std::to_string(f.formatTag) + " ch " +
                  std::to_string(f.channels) + " rate " + std::to_string(f.samplesPerSec) + " avg " +
                  std::to_string(f.avgBytesPerSec) + " align " + std::to_string(f.blockAlign) + " bits " +
                  std::to_string(f.bitsPerSample));
    return real.setWaveFormat(id, f);
  }
  // Hands back the calls made since the last take and leaves the log empty, so each check sees
  // only the calls of the steps just before it.
  std::vector<std::string> take() { return std::exchange(log, {}); }

  audio::MciSession real;
  std::vector<std::string> log;
};

// 100 ms of 16-bit stereo at 8000 Hz as the file source, sound played into a sink file.
class AudioRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = scratch("source.wav");
    // 3200 bytes at 2 bytes a sample and 2 channels is 800 frames, which at 8000 Hz is 100 ms; the
    // i * 5 + 1 pattern wraps modulo 256, so a lost or moved byte changes the final byte
    // comparison.
    std::vector<uint8_t> samples(3200);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 5 + 1);
    audio::WavWriter w;
    ASSERT_TRUE(w.open(source, audio::WaveFormat{8000, 16, 2}));
    ASSERT_TRUE(w.write(samples));
    w.close();
    setenv("AUDIO_SOURCE_FILE", source.c_str(), 1);
    setenv("AUDIO_SINK_FILE", scratch("sink.wav").c_str(), 1);
  }

  // Waits, unlogged, until the buffer holds `bytes`.
  void waitForLength(const std::string& bytes) {
    // The length is asked in bytes so the reply text can be compared with the 3200 bytes written
    // by SetUp.
    mci.real.sendString("set BufferDiRegistrazione time format bytes", 0);
    for (int i = 0; i < 6000; ++i) {  // a generous limit only: 60 s
      if (mci.real.sendString("status BufferDiRegistrazione length", 255).text == bytes) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "the recording never reached " << bytes << " bytes";
  }

  void waitForStop() {
    uint32_t mode = 0;
    for (int i = 0; i < 6000; ++i) {  // a generous limit only: 60 s
      // Looks the device id up again each round and reads the mode through the binary status call,
      // not the string interface.
      mci.real.statusMode(mci.real.deviceId("BufferDiRegistrazione"), mode);
      if (mode == audio::kMciModeStop) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "the playback never ended";
  }

  std::filesystem::path source;
  // Declared before host and recorder, so it is built first and destroyed last; the recorder is
  // handed its address.
  LoggingMci mci;
  forms::Form host{"Host"};
  // The recorder gets the logging interpreter, so every command it sends shows up in the log.
  AudioRecorder& recorder = host.add<AudioRecorder>("AudioRecorder1", -1, &mci);
};

TEST_F(AudioRecorderTest, RecordPlaySaveCloseSendsTheseCommandsAndSavesTheSameWav) {
  auto saved = scratch("my recording.wav");
  // Each recorder call returns 1 when it acted and 0 when it did nothing or failed, as the later
  // tests also show.
  EXPECT_EQ(recorder.OpenRecorder(), 1);
  EXPECT_EQ(recorder.SetAudioFormat(16, 8000, 2), 1);
  EXPECT_EQ(recorder.StartRecord(), 1);
  waitForLength("3200");
  EXPECT_EQ(recorder.StopRecord(), 1);
  EXPECT_EQ(recorder.PlayRecorded(), 1);
  waitForStop();  // the sink file takes the sound at once, so the playback may be over already
  // The path holds a space, so it is passed already quoted; the expected log shows it copied
  // unchanged into the save command.
  EXPECT_EQ(recorder.SaveRecordedAs("\"" + QString::fromStdString(saved.string()) + "\""), 1);
  EXPECT_EQ(recorder.CloseRecorder(), 1);
  EXPECT_EQ(recorder.GetStatus(), 0u);

  // Each recorder call first asks the device mode, logged as mode #1 for the open buffer. The last
  // line comes from GetStatus, which asks with id 0 once the buffer is closed. 16-bit stereo at
  // 8000 Hz gives align 2 × 2 = 4 and avg 8000 × 4 = 32000.
  const std::vector<std::string> expected = {
      "\"close all\" 260",
      "\"open new type waveaudio alias BufferDiRegistrazione\" 260",
      "id BufferDiRegistrazione",
      "mode #1",
      "format #1 tag 1 ch 2 rate 8000 avg 32000 align 4 bits 16",
      "mode #1",
      "\"record BufferDiRegistrazione\" 260",
      "mode #1",
      "\"stop BufferDiRegistrazione\" 0",
      "mode #1",
      "\"play BufferDiRegistrazione from 0\" 0",
      "mode #1",
      "\"save BufferDiRegistrazione \"" + saved.string() + "\"\" 0",
      "mode #1",
      "\"close BufferDiRegistrazione\" 0",
      "mode #0",
  };
  EXPECT_EQ(mci.take(), expected);
  // The saved file matches the source byte for byte, header included, so the sound passed through
  // record and save unchanged.
  EXPECT_EQ(fileBytes(saved), fileBytes(source));
}

TEST_F(AudioRecorderTest, CallsInTheWrongStateAskTheModeAndDoNothing) {
  EXPECT_EQ(recorder.GetStatus(), 0u);
  EXPECT_EQ(recorder.CloseRecorder(), 0);  // no buffer: the close is sent and fails
  // GetStatus asks once and CloseRecorder asks once, and the close is then sent anyway.
  EXPECT_EQ(mci.take(),
            (std::vector<std::string>{"mode #0", "mode #0", "\"close BufferDiRegistrazione\" 0"}));
  recorder.OpenRecorder();
  mci.take();
  EXPECT_EQ(recorder.StopRecord(), 0);
  EXPECT_EQ(recorder.StopPlayRecorded(), 0);
  EXPECT_EQ(recorder.ResumeRecord(), 0);
  EXPECT_EQ(recorder.PauseRecord(), 0);
  // In the stopped state each of the four calls asks the mode once and sends no command.
  EXPECT_EQ(mci.take(), std::vector<std::string>(4, "mode #1"));
  EXPECT_EQ(recorder.StartRecord(), 1);
  mci.take();
  EXPECT_EQ(recorder.StartRecord(), 0);
  EXPECT_EQ(recorder.PlayRecorded(), 0);
  EXPECT_EQ(recorder.SaveRecordedAs(QString::fromStdString(scratch("x.wav").string())), 0);
  // While recording, a second start, a play and a save are each refused after one mode query, and
  // no file is written.
  EXPECT_EQ(mci.take(), std::vector<std::string>(3, "mode #1"));
  EXPECT_FALSE(std::filesystem::exists(scratch("x.wav")));
  EXPECT_EQ(recorder.GetStatus(), audio::kMciModeRecord);
  EXPECT_EQ(recorder.PauseRecord(), 1);
  EXPECT_EQ(recorder.GetStatus(), audio::kMciModePause);
  EXPECT_EQ(recorder.ResumeRecord(), 1);
  EXPECT_EQ(recorder.StopRecord(), 1);
}

TEST_F(AudioRecorderTest, SetAudioFormatRoundsBlockAndRateHalvesToEven) {
  // Block align is bits × channels / 8 and avg is rate × that, each rounded half to even. 12 bits
  // mono gives 1.5 → 2, and 11025 × 1.5 = 16537.5 → 16538. 4 bits mono at 3 Hz gives 0.5 → 0 and
  // 1.5 → 2.
  struct Case {
    int bits, rate, channels;
    std::string expected;
  } cases[] = {
      {8, 8000, 1, "format #1 tag 1 ch 1 rate 8000 avg 8000 align 1 bits 8"},
      {16, 8000, 2, "format #1 tag 1 ch 2 rate 8000 avg 32000 align 4 bits 16"},
      {12, 11025, 1, "format #1 tag 1 ch 1 rate 11025 avg 16538 align 2 bits 12"},
      {4, 3, 1, "format #1 tag 1 ch 1 rate 3 avg 2 align 0 bits 4"},
  };
  recorder.OpenRecorder();
  for (const auto& c : cases) {
    mci.take();
    recorder.SetAudioFormat(c.bits, c.rate, uint8_t(c.channels));
    EXPECT_EQ(mci.take(), (std::vector<std::string>{"mode #1", c.expected}));
  }
  EXPECT_EQ(recorder.SetAudioFormat(40000, 8000, 1), 0);  // no 16-bit resolution field holds it
  EXPECT_EQ(mci.take(), std::vector<std::string>{"mode #1"});
}

TEST_F(AudioRecorderTest, ASecondOpenDiscardsTheRecordingAndStatisticsDescribeIt) {
  recorder.OpenRecorder();
  recorder.SetAudioFormat(16, 8000, 2);
  recorder.StartRecord();
  waitForLength("3200");
  recorder.StopRecord();
  // Catches the message boxes the recorder would show, so they can be checked and never wait for a
  // user.
  forms::ScriptedDialogs dialogs;
  EXPECT_EQ(recorder.GetStatistics(),
            "Length recording 0.1 s (3200 bytes)\r\nStereo - 16 bits - 8000 samples per second "
            "\r\n\r\n");
  EXPECT_TRUE(dialogs.boxRequests.empty());
  // The position agrees with the 0.1 s length when read as milliseconds.
  EXPECT_EQ(recorder.GetReproducingPosition(), 100);

  // Opening again over a recorded buffer leaves it stopped with a length of 0.
  recorder.OpenRecorder();
  EXPECT_EQ(recorder.GetStatus(), audio::kMciModeStop);
  EXPECT_EQ(mci.real.sendString("status BufferDiRegistrazione length", 255).text, "0");

  recorder.CloseRecorder();
  // With the buffer closed every status query fails. The position is -1, the statistics fall back
  // to zeros, and each failed query adds one box, in the order checked below.
  EXPECT_EQ(recorder.GetReproducingPosition(), -1);
  EXPECT_EQ(recorder.GetStatistics(),
            "Length recording 0 s (0 bytes)\r\n0 bits - 0 samples per second \r\n\r\n");
  std::vector<QString> shown;
  for (const auto& r : dialogs.boxRequests) shown.push_back(r.prompt);
  EXPECT_EQ(shown,
            (std::vector<QString>{
                "Setting time format in milliseconds failed!",
                "Finding length recording in milliseconds failed!", "Setting time format in bytes failed!",
                "Finding length recording in bytes failed!", "Finding number of channels failed!",
                "Finding resolution failed!", "Finding sample rate failed!"}));
}

}  // namespace

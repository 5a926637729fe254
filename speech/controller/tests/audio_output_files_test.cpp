/*
 * Tests AudioOutputFiles against a fake speech engine and recording voices, driven only through
 * their shown calls. The fixture selects the fake engine, gives the render voice a 22 kHz 16-bit
 * mono output stream, and builds the files object on the recording voices, a Balanced MP3 option
 * set and an abort flag; tests change the options and the flag and the files object sees the
 * change. RecordingVoices logs each prosody or restore call as a short string, so a test compares
 * the log with the exact calls and order it expects. Encoder tests put shell scripts on PATH in
 * place of the encoder.
 */
#include "controller/audio_output_files.h"

#include <gtest/gtest.h>
#include <qt_scratch_files.h>
#include <scoped_environment.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <audio/wav_file.h>
#include <sapi/engine.h>
#include <sapi/voice.h>
#include <sapi4/fake_engine_control.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "controller/controller_ports.h"
#include "controller/render_options.h"
#include "support/outside_programs.h"

namespace {

using testmain::readAll;
using testmain::scratchPath;

// Builds `count` 16-bit samples low byte first, as WAV data stores them, so 500 samples give 1000
// bytes.
std::vector<uint8_t> rampSamples(int count) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < count; ++i) {
    // A ramp that differs from sample to sample, so a misplaced byte shows; i = 0 gives -9000,
    // stored as D8 DC.
    int16_t sample = int16_t(i * 37 - 9000);
    bytes.push_back(uint8_t(sample & 0xFF));
    bytes.push_back(uint8_t((sample >> 8) & 0xFF));
  }
  return bytes;
}

// An ASSERT failing here ends only this helper; the calling test goes on.
void writeWav(const QString& path, const audio::WaveFormat& format, const std::vector<uint8_t>& samples) {
  audio::WavWriter writer;
  ASSERT_TRUE(writer.open(path.toStdString(), format));
  ASSERT_TRUE(writer.write(samples));
  writer.close();
}

// An executable stand-in for the encoder in a folder of its own.
QString writeScript(const QString& folder, const QString& name, const QByteArray& body) {
  QDir().mkpath(folder);
  QString path = folder + QStringLiteral("/") + name;
  EXPECT_TRUE(testmain::writeAll(path, "#!/bin/sh\n" + body + "\n"));
  // The owner's execute bits let the script be started as a program, looked up on PATH by its
  // name.
  QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
  return path;
}

// The render's voices, recorded: what the files asked of them, as short lines.
class RecordingVoices : public RenderVoicesPort {
 public:
  // The files act on this voice directly, so a test can speak into it and inspect its output
  // stream.
  sapi::SpVoice* renderVoice() override { return &voice; }
  // The older-engine path is taken only once a test installs a fake engine control.
  bool usesSapi4() const override { return sapi4 != nullptr; }
  sapi4::EngineControl* sapi4Engine() override { return sapi4; }
  // Takes the first listed output, the device, which the tests then check with isDeviceOutput.
  void restoreAudioOutput() override {
    log.push_back("RestoreAudioOutput");
    voice.setAudioOutput(voice.GetAudioOutputs().front());
  }
  void setRenderVolume(int32_t v) override { log.push_back("SetVolume " + std::to_string(v)); }
  void setRenderSpeed(int32_t v) override { log.push_back("SetSpeed " + std::to_string(v)); }
  void setRenderPitch(int32_t v) override { log.push_back("SetPitch " + std::to_string(v)); }
  // Volume, speed, pitch: each differs from the selected voice's values, so the log shows which
  // set was applied.
  VoiceProsody knobProsody() override { return {70, 3, -2}; }
  VoiceProsody selectedVoiceProsody() override { return {40, -5, 6}; }
  // Appears in the engine's transcript as 65535 when maximum volume is asked for.
  int32_t sapi4VolumeMax() override { return 0xFFFF; }

  sapi::SpVoice voice;
  sapi4::EngineControl* sapi4 = nullptr;
  std::vector<std::string> log;
};

RenderOptions balancedMp3() {
  RenderOptions options;
  options.mp3Quality = Mp3Quality::Balanced;
  return options;
}

class AudioOutputFilesTest : public ::testing::Test {
 protected:
  AudioOutputFilesTest() {
    voices.voice.AudioOutputStream()->Format.Type = audio::kFormat22kHz16BitMono;
    voices.voice.setAudioOutputStream(voices.voice.AudioOutputStream());
  }
  // Runs before `voices` is built, since members are initialized in declaration order, so the
  // voice is made on the fake engine.
  bool fakeEngine_ = (sapi::selectEngine(sapi::EngineKind::Fake), true);
  RecordingVoices voices;
  RenderOptions options = balancedMp3();
  bool abort = false;
  // Declared last, so the voices, options and abort flag it refers to already exist.
  AudioOutputFiles files{voices, options, abort};
};

TEST_F(AudioOutputFilesTest, AppendedWavFilesFollowTheSpeechWithAnExactHeader) {
  const audio::WaveFormat format22k{22050, 16, 1};
  QString out = scratchPath(QStringLiteral("part.wav"));
  ASSERT_TRUE(testmain::writeAll(out, "an older file of the same name"));
  // Characters counted for an earlier part, to show that opening a stream starts the count again.
  files.countSpoken(12);  // the part before
  ASSERT_TRUE(files.OpenWavFileStream(out));
  EXPECT_EQ(files.spokenCharacters(), 0) << "a new part counts its own characters";
  // Opening a WAV stream neither restores the device nor sets any prosody.
  EXPECT_TRUE(voices.log.empty());
  voices.voice.Speak(QStringLiteral("abc"));
  // The fake engine: 220 samples of 16 bits per character.
  const qint64 spokenBytes = 3 * sapi::kFakeSamplesPerCharacter * 2;

  // A line file in the stream's own format goes in byte for byte and is deleted.
  const std::vector<uint8_t> same = rampSamples(500);
  QString line = scratchPath(QStringLiteral("line one.wav"));
  writeWav(line, format22k, same);
  EXPECT_TRUE(files.AppendWavFile(line));
  // A line file that is appended is deleted.
  EXPECT_FALSE(QFile::exists(line));

  // One at another rate is converted to the stream's format: twice as many samples.
  QString slowLine = scratchPath(QStringLiteral("line two.wav"));
  // 300 samples at 11025 Hz become 600 at 22050 Hz, the 1200 bytes counted below.
  writeWav(slowLine, {11025, 16, 1}, rampSamples(300));
  EXPECT_TRUE(files.AppendWavFile(slowLine));

  // Missing and unreadable files add nothing; the unreadable one stays on disk.
  QString noWav = scratchPath(QStringLiteral("not a wav.wav"));
  ASSERT_TRUE(testmain::writeAll(noWav, "RIFF? no"));
  EXPECT_FALSE(files.AppendWavFile(scratchPath(QStringLiteral("missing.wav"))));
  EXPECT_FALSE(files.AppendWavFile(noWav));
  EXPECT_TRUE(QFile::exists(noWav));

  files.CloseWavFileStream();
  EXPECT_FALSE(files.isStreamOpen());
  // Closing the stream puts the voice back on the device.
  EXPECT_TRUE(voices.voice.AudioOutputStream()->isDeviceOutput());

  QByteArray bytes = readAll(out);
  // Everything after the 44-byte header is audio.
  const uint32_t dataSize = uint32_t(bytes.size() - audio::kWavHeaderSize);
  // Three spoken characters, then 1000 bytes copied as they were, then 1200 converted bytes; the
  // missing and unreadable files add nothing.
  EXPECT_EQ(dataSize, spokenBytes + same.size() + 600 * 2);
  std::vector<uint8_t> header = audio::wavHeader(format22k, dataSize);
  // A header rebuilt from the format and the final data size must match byte for byte, so the
  // stored size covers all appended audio.
  EXPECT_EQ(bytes.left(audio::kWavHeaderSize), QByteArray(reinterpret_cast<const char*>(header.data()), 44));
  // The first line file sits right after the spoken audio, unchanged.
  EXPECT_EQ(bytes.mid(audio::kWavHeaderSize + int(spokenBytes), int(same.size())),
            QByteArray(reinterpret_cast<const char*>(same.data()), int(same.size())));
}

TEST_F(AudioOutputFilesTest, OutputFileReplacesAnOldOneAndTheDeviceComesBackOnClose) {
  QString out = scratchPath(QStringLiteral("book.wav"));
  // An older 5000-byte file that the new output must replace entirely.
  ASSERT_TRUE(testmain::writeAll(out, QByteArray(5000, 'x')));
  ASSERT_TRUE(files.OpenAudioOutputFile(out));
  EXPECT_FALSE(voices.voice.AudioOutputStream()->isDeviceOutput());
  // The output's format is kept fixed while the file is written.
  EXPECT_FALSE(voices.voice.AllowAudioOutputFormatChangesOnNextSet());
  voices.voice.Speak(QStringLiteral("hello"));
  files.CloseAudioOutputFile();
  EXPECT_TRUE(voices.voice.AudioOutputStream()->isDeviceOutput());
  // Without an older engine, closing only restores the device: no prosody calls.
  EXPECT_EQ(voices.log, (std::vector<std::string>{"RestoreAudioOutput"}));
  // Header plus five characters of audio: nothing of the older file remains.
  EXPECT_EQ(QFileInfo(out).size(), audio::kWavHeaderSize + 5 * sapi::kFakeSamplesPerCharacter * 2);
  EXPECT_FALSE(abort);
}

TEST_F(AudioOutputFilesTest, AnOutputFileThatCannotBeMadeAbortsTheRenderInsteadOfSpeakingAloud) {
  EXPECT_FALSE(files.OpenAudioOutputFile(scratchPath(QStringLiteral("no such folder/book.wav"))));
  // The failure is passed on through the shared abort flag, so the render ends rather than
  // speaking aloud.
  EXPECT_TRUE(abort);
  EXPECT_TRUE(voices.voice.AudioOutputStream()->isDeviceOutput());
  files.CloseAudioOutputFile();  // nothing open: only the device is chosen again
  EXPECT_EQ(voices.log, std::vector<std::string>{"RestoreAudioOutput"});
}

TEST_F(AudioOutputFilesTest, OlderEngineWritesItsLineFileWithTheRenderVolumeSpeedAndPitch) {
  struct Case {
    bool maxVolume;
    bool independent;
    std::vector<std::string> voiceCalls;
  };
  // Maximum volume drops SetVolume and sets the engine's channels instead; independent voices take
  // the selected voice's prosody in the order volume, speed, pitch, the knobs' in the order
  // volume, pitch, speed.
  const Case cases[] = {
      {false, false, {"SetVolume 70", "SetPitch -2", "SetSpeed 3"}},
      {false, true, {"SetVolume 40", "SetSpeed -5", "SetPitch 6"}},
      {true, false, {"SetPitch -2", "SetSpeed 3"}},
      {true, true, {"SetSpeed -5", "SetPitch 6"}},
  };
  for (const Case& c : cases) {
    // A fresh fake older engine per case, holding one engine, so each transcript holds only that
    // case's calls.
    sapi4::FakeEngines engines;
    engines.engines.push_back({});
    sapi4::FakeEngineControl engine(engines);
    voices.sapi4 = &engine;
    options.maxVolume = c.maxVolume;
    options.voicesIndependent = c.independent;
    voices.log.clear();
    QString lineFile = scratchPath(QStringLiteral("orabel_SAPI4_temp.wav"));
    ASSERT_TRUE(files.OpenAudioOutputFile(lineFile));
    EXPECT_EQ(engine.outputFile(), lineFile.toStdString());
    EXPECT_EQ(voices.log, c.voiceCalls) << c.maxVolume << c.independent;
    std::vector<std::string> volumeCalls;
    // rfind at position 0 is a starts-with test on the call's name.
    for (const std::string& call : engines.transcript)
      if (call.rfind("setVolume", 0) == 0) volumeCalls.push_back(call);
    if (c.maxVolume) {
      EXPECT_EQ(volumeCalls, (std::vector<std::string>{"setVolumeLeft 65535", "setVolumeRight 65535"}));
    } else {
      EXPECT_TRUE(volumeCalls.empty());
    }

    voices.log.clear();
    files.CloseAudioOutputFile();
    EXPECT_EQ(engine.outputFile(), "");
    // Closing always puts back the knobs' prosody in the order volume, speed, pitch, whatever the
    // case used.
    EXPECT_EQ(voices.log, (std::vector<std::string>{"SetVolume 70", "SetSpeed 3", "SetPitch -2"}));
  }

  sapi4::FakeEngines refusing;
  refusing.engines.push_back({});
  // The fake engine refuses the call naming the output file.
  refusing.failing.insert("setOutputFile");
  sapi4::FakeEngineControl engine(refusing);
  voices.sapi4 = &engine;
  voices.log.clear();
  EXPECT_FALSE(files.OpenAudioOutputFile(scratchPath(QStringLiteral("line.wav"))));
  EXPECT_TRUE(abort);
  // A refused output file sets abort before any prosody is applied.
  EXPECT_TRUE(voices.log.empty());
}

TEST(AudioOutputFilesOptions, AverageBitRateByQualityAndEngine) {
  struct Case {
    Mp3Quality quality;
    int sapi4;
    int sapi5;
  };
  // The older engine gets lower rates at each quality; no MP3 quality gives 0.
  const Case cases[] = {{Mp3Quality::OptimizeSize, 11, 24},
                        {Mp3Quality::Balanced, 22, 40},
                        {Mp3Quality::OptimizeQuality, 44, 64},
                        {Mp3Quality::None, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(AudioOutputFiles::AverageBitRate(c.quality, true), c.sapi4);
    EXPECT_EQ(AudioOutputFiles::AverageBitRate(c.quality, false), c.sapi5);
  }
}

TEST_F(AudioOutputFilesTest, MovedPartsKeepTheirAudioWhenTheNameIsTaken) {
  const QByteArray audioBytes = "RIFF part audio";
  QString source = scratchPath(QStringLiteral("orabel_temp.wav"));
  QString target = scratchPath(QStringLiteral("001_book.wav"));

  ASSERT_TRUE(testmain::writeAll(source, audioBytes));
  // A free name: the part is moved and the source is gone.
  SavedAudio moved = files.MoveOutputPart(source, target);
  EXPECT_TRUE(moved.ok);
  EXPECT_EQ(moved.savedPath, target);
  EXPECT_FALSE(QFile::exists(source));

  // The name is taken: the old file stays and the new audio goes beside it.
  ASSERT_TRUE(testmain::writeAll(source, audioBytes + "2"));
  // Not ok, yet the audio is saved beside the existing file under a " (2)" name, leaving the old
  // file as it was.
  SavedAudio taken = files.MoveOutputPart(source, target);
  EXPECT_FALSE(taken.ok);
  EXPECT_EQ(taken.savedPath, scratchPath(QStringLiteral("001_book (2).wav")));
  EXPECT_EQ(readAll(target), audioBytes);
  EXPECT_EQ(readAll(taken.savedPath), audioBytes + "2");

  // A folder that refuses: the audio stays where it was.
  ASSERT_TRUE(testmain::writeAll(source, audioBytes));
  // A folder that does not exist: the saved path is the source, still holding the audio.
  SavedAudio refused = files.MoveOutputPart(source, scratchPath(QStringLiteral("gone/001_book.wav")));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.savedPath, source);
  EXPECT_EQ(readAll(source), audioBytes);

  // Nothing to move: not ok and no saved path.
  SavedAudio nothing = files.MoveOutputPart(scratchPath(QStringLiteral("never rendered.wav")), target);
  EXPECT_FALSE(nothing.ok);
  EXPECT_EQ(nothing.savedPath, QString());
}

// The real encoder of the machine (found on PATH) writes an MP3 with the ID3 title of the part.
TEST_F(AudioOutputFilesTest, EncodesThroughTheSystemEncoderWithTheIdTitle) {
  // The program folder is empty, leaving the encoder on PATH as the only one to find.
  ScopedEnvironment programDir("ORABEL_PROGRAM_DIR", scratchPath(QStringLiteral("empty program folder")));
  QDir().mkpath(scratchPath(QStringLiteral("empty program folder")));
  QString wav = scratchPath(QStringLiteral("book/orabel_temp.wav"));
  QDir().mkpath(scratchPath(QStringLiteral("book")));
  std::vector<uint8_t> tone;
  // A quarter second at 22050 Hz: 5512 samples of a square wave switching between ±8000 every 25
  // samples.
  for (int i = 0; i < 22050 / 4; ++i) {
    int16_t s = (i / 25) % 2 ? 8000 : -8000;
    tone.push_back(uint8_t(s & 0xFF));
    tone.push_back(uint8_t((s >> 8) & 0xFF));
  }
  writeWav(wav, {22050, 16, 1}, tone);
  QString mp3 = scratchPath(QStringLiteral("book/003_book.mp3"));

  files.EncodeMp3(wav, mp3);
  EXPECT_FALSE(QFile::exists(wav)) << "the next part may be written at once";
  std::vector<Mp3Encoder::EncodingProgress> told;
  EXPECT_TRUE(
      files.FinishMp3Encoding([&](const Mp3Encoder::EncodingProgress& p) { told.push_back(p); }).empty());
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front().partsLeft, 1);
  EXPECT_EQ(told.back(), (Mp3Encoder::EncodingProgress{0, 100}));
  // Only the MP3 remains in the book folder.
  EXPECT_EQ(QDir(scratchPath(QStringLiteral("book"))).entryList(QDir::Files),
            QStringList{QStringLiteral("003_book.mp3")});

  QByteArray bytes = readAll(mp3);
  ASSERT_TRUE(bytes.startsWith("ID3"));
  // The ID3v2 tag size is synchsafe, 7 bits per byte in bytes 6 to 9, not counting the 10-byte
  // header: bytes 00 00 02 01 give 2·128 + 1 = 257.
  const int tagSize = (bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9];
  QByteArray tag = bytes.mid(10, tagSize);
  int title = tag.indexOf("TIT2");
  ASSERT_GE(title, 0);
  // Text frames are Latin-1 or UTF-16 with a byte-order mark.
  auto holds = [](const QByteArray& bytes, const char* text) {
    QString s = QString::fromLatin1(text);
    return bytes.contains(s.toLatin1()) ||
           bytes.contains(QByteArray(reinterpret_cast<const char*>(s.utf16()), int(s.size() * 2)));
  };
  // The title text appears within 40 bytes of the TIT2 frame id.
  EXPECT_TRUE(holds(tag.mid(title, 40), "003_book"));
  EXPECT_TRUE(holds(tag, "Orabel-TTS"));
  // Audio frames follow the tag: an MPEG frame sync.
  ASSERT_GT(bytes.size(), 10 + tagSize + 2);
  // An MPEG frame starts with 11 set bits: 0xFF, then the top three bits of the next byte.
  EXPECT_EQ(uint8_t(bytes[10 + tagSize]), 0xFF);
  EXPECT_EQ(uint8_t(bytes[10 + tagSize + 1]) & 0xE0, 0xE0);
}

// Whatever goes wrong with the encoder, the rendered WAV stays, named like the MP3, and the
// failure is reported unless an abort ended it.
TEST_F(AudioOutputFilesTest, AFailedOrAbortedEncodeKeepsTheWav) {
  QString folder = scratchPath(QStringLiteral("program"));
  // The same folder serves as program folder and PATH, so only a script written there can be
  // found; none there is the missing-encoder case.
  ScopedEnvironment programDir("ORABEL_PROGRAM_DIR", folder);
  ScopedEnvironment path("PATH", folder);
  const QByteArray audioBytes = "RIFF rendered audio";
  struct Case {
    const char* name;
    QByteArray encoder;  // "" when there is none
    bool abortDuringEncode;
  };
  // Each script takes its last argument as the output path and writes, cuts short or blocks on it
  // as the case needs.
  const Case cases[] = {
      {"missing encoder", "", false},
      {"failing encoder", "exit 1", false},
      {"empty output", "for a; do last=$a; done; : > \"$last\"", false},
      {"output cut short", "for a; do last=$a; done; printf 'ID3 cut' > \"$last\"; exit 2", false},
      {"aborted encoder", "for a; do last=$a; done; printf 'ID3 cut' > \"$last\"; exec /bin/sleep 30", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed each round, so a case without a script has no encoder at all.
    QFile::remove(folder + QStringLiteral("/lame"));
    if (!c.encoder.isEmpty()) writeScript(folder, QStringLiteral("lame"), c.encoder);
    abort = false;
    QString wav = scratchPath(QStringLiteral("orabel_temp.wav"));
    QString mp3 = scratchPath(QString::fromLatin1(c.name) + QStringLiteral(".mp3"));
    ASSERT_TRUE(testmain::writeAll(wav, audioBytes));
    if (c.abortDuringEncode) {
      // What the progress window's Abort does while the encoder is waited for.
      QTimer::singleShot(200, [this] {
        abort = true;
        KelStartProgram::KillStartedProgram();
      });
    }
    files.EncodeMp3(wav, mp3);
    const std::vector<UnencodedPart> unencoded = files.FinishMp3Encoding();
    // The kept WAV is named like the MP3 with a .wav extension, in the MP3's folder.
    const QString kept = scratchPath(QString::fromLatin1(c.name) + QStringLiteral(".wav"));
    if (c.abortDuringEncode) {
      EXPECT_TRUE(unencoded.empty()) << "an abort is no failure";
    } else {
      ASSERT_EQ(unencoded.size(), 1u);
      EXPECT_EQ(unencoded[0].mp3Path, mp3);
      EXPECT_EQ(unencoded[0].savedPath, kept);
    }
    EXPECT_EQ(readAll(kept), audioBytes);
    EXPECT_FALSE(QFile::exists(wav));
    EXPECT_FALSE(QFile::exists(mp3));
    // No temporary WAV is left behind in the scratch folder.
    EXPECT_TRUE(QDir(scratchPath(QString())).entryList({QStringLiteral("orabel_temp*")}).isEmpty());
  }

  // An abort posted before the encoding starts keeps the WAV without starting the encoder.
  writeScript(folder, QStringLiteral("lame"), ": > \"$0.ran\"");
  abort = true;
  QString wav = scratchPath(QStringLiteral("orabel_temp.wav"));
  ASSERT_TRUE(testmain::writeAll(wav, audioBytes));
  // An upper-case .MP3 extension still yields a .wav name for the kept audio.
  files.EncodeMp3(wav, scratchPath(QStringLiteral("after abort.MP3")));
  EXPECT_TRUE(files.FinishMp3Encoding().empty());
  EXPECT_EQ(readAll(scratchPath(QStringLiteral("after abort.wav"))), audioBytes);
  // The marker is missing, so the encoder was never started.
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/lame.ran")));
}

}  // namespace

/*
 * Tests FliteEngineControl against the real Flite voices. It checks five engines numbered 1 to 5,
 * that a voice library loads only when its engine is used, and that roles are refused until an
 * engine is initialised. It also covers speech into a WAV file or into an AudioSink, and the
 * AudioStop and Visual signals. File output is read back with readWav, and device output is
 * counted by RecordingSink into a RecordedDevice. Each speaking case waits on an AudioStop spy,
 * whose wait runs the event loop until the signal arrives or the time runs out.
 */
#include <sapi4/flite_engine_control.h>

#include <audio/devices.h>
#include <audio/mixer.h>
#include <audio/wav_file.h>
#include <gtest/gtest.h>

#include <file_size_limit.h>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "wav_reader.h"

namespace sapi4 {
namespace {

using testing::readWav;

// Queued twice by the pause and stop case.
const char* const kLongText =
    "This sentence is long enough to keep the engine busy for several seconds while the test "
    "pauses, resumes and stops it, one step after the other.";

// A device that keeps what it is given and plays at once, so tests of the device path are fast.
struct RecordedDevice {
  // Guards the three counters below; the test locks it too before reading them.
  std::mutex mutex;
  int sampleRate = 0;
  // The total number of samples, summed over every write.
  size_t samples = 0;
  // Speaking one text into this device is expected to drain it exactly once.
  int drains = 0;
};

class RecordingSink : public AudioSink {
 public:
  explicit RecordingSink(RecordedDevice& device) : device_(device) {}
  bool open(int sampleRate) override {
    std::lock_guard lock(device_.mutex);
    device_.sampleRate = sampleRate;
    return true;
  }
  bool write(const int16_t*, size_t count) override {
    std::lock_guard lock(device_.mutex);
    device_.samples += count;
    return true;
  }
  void drain() override {
    std::lock_guard lock(device_.mutex);
    ++device_.drains;
  }
  // abort and close do nothing, so only open, write and drain leave a trace.
  void abort() override {}
  void close() override {}

 private:
  RecordedDevice& device_;
};

class FliteEngineControlTest : public ::testing::Test {
 protected:
  // Paths inside the fixture's temporary folder, which goes away with the fixture.
  std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }

  // Speaks into a file and waits for the end of speech.
  std::vector<int16_t> render(FliteEngineControl& control, const char* name, const std::string& text) {
    // The spy is made before speak, so an AudioStop raised early is still counted.
    QSignalSpy stops(&control, &EngineControl::AudioStop);
    EXPECT_TRUE(control.setOutputFile(path(name)));
    EXPECT_TRUE(control.speak(text));
    EXPECT_TRUE(stops.wait(60000));
    return readWav(path(name)).samples;
  }

  QTemporaryDir dir_;
};

// Five voices, in the library order listed further down; numbers 0 and 6 fall outside the range
// and are refused.
TEST_F(FliteEngineControlTest, ListsTheFliteVoicesAsEnginesNumberedFromOne) {
  FliteEngineControl control;
  ASSERT_EQ(control.engineCount(), 5);
  const std::optional<EngineInfo> kal = control.engineInfo(1);
  ASSERT_TRUE(kal);
  EXPECT_EQ(kal->gender, kGenderMale);
  EXPECT_EQ(kal->manufacturer, "Flite");
  EXPECT_EQ(kal->sampleRate, 8000);
  EXPECT_EQ(kal->languageId, 1033);
  EXPECT_EQ(kal->speakerName, "Kal");
  EXPECT_GT(kal->modeName.size(), kal->speakerName.size());
  const std::optional<EngineInfo> slt = control.engineInfo(5);
  ASSERT_TRUE(slt);
  EXPECT_EQ(slt->gender, kGenderFemale);
  EXPECT_EQ(slt->speakerName, "Slt");
  EXPECT_FALSE(control.engineInfo(0));
  EXPECT_FALSE(control.engineInfo(6));
  EXPECT_FALSE(control.selectEngine(6));
}

// With RTLD_NOLOAD, dlopen returns a handle only for a library already in the process and loads
// nothing; the dlclose drops the extra reference that this check took.
bool loaded(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// Lists the engines and exits 0 when no voice library was loaded for it, and only the chosen
// voice's library once that engine is initialised.
[[noreturn]] void listThenInitialiseSlt() {
  // The voice libraries in engine order: slt is engine 5.
  const char* const libraries[] = {"libflite_cmu_us_kal.so.1", "libflite_cmu_us_kal16.so.1",
                                   "libflite_cmu_us_awb.so.1", "libflite_cmu_us_rms.so.1",
                                   "libflite_cmu_us_slt.so.1"};
  FliteEngineControl control;
  bool listed = control.engineCount() == 5;
  for (int number = 1; number <= 5; ++number) listed = listed && control.engineInfo(number);
  // Checked after listing, because listing all five voices must not load any of them.
  const bool noneBefore = std::none_of(std::begin(libraries), std::end(libraries), loaded);
  // speed is read so that the initialised engine is actually used. The && chain skips the
  // remaining steps once one fails.
  const bool chosen = control.selectEngine(5) && control.setInitialized(1) && control.speed();
  const bool onlySlt = std::count_if(std::begin(libraries), std::end(libraries), loaded) == 1 &&
                       loaded("libflite_cmu_us_slt.so.1");
  // EXPECT_EXIT sees code 0 only when all four checks hold.
  std::exit(listed && noneBefore && chosen && onlySlt ? 0 : 1);
}

TEST_F(FliteEngineControlTest, AVoiceLibraryIsLoadedOnlyWhenItsEngineIsFirstUsed) {
  // A process of its own, so that no other case has loaded a voice before.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // The threadsafe style runs the child by starting the test binary afresh, so no earlier case has
  // loaded a voice in it. The previous style is put back afterwards.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(listThenInitialiseSlt(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(FliteEngineControlTest, RolesWorkOnlyOnceAnEngineIsInitialised) {
  FliteEngineControl control;
  EXPECT_FALSE(control.speed());
  EXPECT_FALSE(control.volumeMax());
  EXPECT_FALSE(control.speak("Hello."));
  EXPECT_FALSE(control.pause());

  ASSERT_TRUE(control.setInitialized(1));
  // Engine 1's defaults and ranges.
  EXPECT_EQ(control.speed(), 170);
  EXPECT_EQ(control.minSpeed(), 50);
  EXPECT_EQ(control.maxSpeed(), 400);
  EXPECT_EQ(control.pitch(), 95);
  EXPECT_EQ(control.minPitch(), 47);
  EXPECT_EQ(control.maxPitch(), 190);
  EXPECT_EQ(control.volumeMin(), 0);
  EXPECT_EQ(control.volumeMax(), 65535);

  // Out-of-range values are refused and leave the current value as it was (speed stays at 170).
  EXPECT_FALSE(control.setSpeed(401));
  EXPECT_FALSE(control.setPitch(20));
  EXPECT_FALSE(control.setVolumeLeft(65536));
  EXPECT_EQ(control.speed(), 170);
  EXPECT_TRUE(control.setSpeed(200));

  // Selecting another engine loads it with its own values.
  ASSERT_TRUE(control.selectEngine(5));
  // The speed of 200 set on engine 1 does not carry over. Engine 5 brings its own pitch, 170
  // rather than 95.
  EXPECT_EQ(control.speed(), 170);
  EXPECT_EQ(control.pitch(), 170);

  // setInitialized(0) takes the engine down, so the roles fail again.
  ASSERT_TRUE(control.setInitialized(0));
  EXPECT_FALSE(control.speed());
}

TEST_F(FliteEngineControlTest, SpeaksIntoTheOutputFileWithMouthShapesAndAudioStop) {
  FliteEngineControl control;
  ASSERT_TRUE(control.setInitialized(1));
  QSignalSpy stops(&control, &EngineControl::AudioStop);
  QSignalSpy visuals(&control, &EngineControl::Visual);
  ASSERT_TRUE(control.setOutputFile(path("hello.wav")));
  ASSERT_TRUE(control.speak("Hello there."));

  ASSERT_TRUE(stops.wait(60000));
  EXPECT_EQ(control.status(), kStatusIdle);
  const testing::WavData wav = readWav(path("hello.wav"));
  EXPECT_EQ(wav.sampleRate, 8000);
  // More than 4000 samples at 8000 Hz is over half a second of sound.
  EXPECT_GT(wav.samples.size(), 4000u);
  EXPECT_TRUE(std::any_of(wav.samples.begin(), wav.samples.end(), [](int16_t s) { return s != 0; }));

  ASSERT_GT(visuals.count(), 5);
  // The first mouth shape is for the pause phoneme "pau".
  EXPECT_EQ(visuals.first().at(0).value<VisualInfo>().phoneme, "pau");
  int opened = 0;
  int lastTime = -1;
  for (const QList<QVariant>& args : visuals) {
    const VisualInfo info = args.at(0).value<VisualInfo>();
    // Shape times never go backwards.
    EXPECT_GE(info.timeMs, lastTime);
    lastTime = info.timeMs;
    opened = std::max<int>(opened, info.mouthHeight);
  }
  // At least one shape opens the mouth to 170, the height mouthShape gives a mid vowel such as
  // "ax", or wider.
  EXPECT_GE(opened, 170);
  EXPECT_EQ(stops.count(), 1);
}

TEST_F(FliteEngineControlTest, SpeedAndVolumeShapeTheSound) {
  FliteEngineControl control;
  ASSERT_TRUE(control.setInitialized(1));
  // The same text at speed 170 and then at 340. At the doubled speed, the sample count must land
  // between a quarter and three quarters of the normal count.
  const size_t normal = render(control, "normal.wav", "One two three four five.").size();
  ASSERT_TRUE(control.setSpeed(340));
  const size_t fast = render(control, "fast.wav", "One two three four five.").size();
  EXPECT_LT(fast, normal * 3 / 4);
  EXPECT_GT(fast, normal / 4);

  // With both volumes at 0, samples are still written, but every one is zero.
  ASSERT_TRUE(control.setVolumeLeft(0));
  ASSERT_TRUE(control.setVolumeRight(0));
  const std::vector<int16_t> silent = render(control, "silent.wav", "One two.");
  ASSERT_FALSE(silent.empty());
  EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(FliteEngineControlTest, AnUnwritableOutputFileFailsAndKeepsThePreviousOutput) {
  FliteEngineControl control;
  ASSERT_TRUE(control.setInitialized(1));
  ASSERT_TRUE(control.setOutputFile(path("kept.wav")));
  // The failed call keeps kept.wav as the output, so the next speech still lands there.
  EXPECT_FALSE(control.setOutputFile(path("missing/folder.wav")));
  QSignalSpy stops(&control, &EngineControl::AudioStop);
  ASSERT_TRUE(control.speak("Kept."));
  ASSERT_TRUE(stops.wait(60000));
  EXPECT_FALSE(readWav(path("kept.wav")).samples.empty());
}

TEST_F(FliteEngineControlTest, AFileNotWrittenWholeFailsWhenItIsLetGo) {
  FliteEngineControl control;
  ASSERT_TRUE(control.setInitialized(1));
  const struct {
    const char* name;
    rlim_t limit;  // a file size limit stands for a full disk
    bool whole;
  } cases[] = {
      {"room for all", RLIM_INFINITY, true},
      {"room for the header alone", 100, false},
  };
  for (const auto& c : cases) {
    // Each round opens line.wav again, replacing the previous round's file.
    ASSERT_TRUE(control.setOutputFile(path("line.wav"))) << c.name;
    QSignalSpy stops(&control, &EngineControl::AudioStop);
    {
      // The size limit holds only for this block. With 100 bytes, the 44-byte header fits but the
      // speech does not.
      testmain::FileSizeLimit limit(c.limit);
      ASSERT_TRUE(control.speak("A line of sound longer than the room on the disk."));
      ASSERT_TRUE(stops.wait(60000)) << c.name;
    }
    // Setting "" lets go of the file, and this call answers whether the file was written whole.
    EXPECT_EQ(control.setOutputFile(""), c.whole) << c.name;
  }
}

TEST_F(FliteEngineControlTest, AVoiceOfAnotherRateIsNotWrittenIntoTheOpenFile) {
  FliteEngineControl control;
  ASSERT_TRUE(control.setInitialized(1));
  ASSERT_TRUE(control.setOutputFile(path("rate.wav")));  // 8 kHz, the first voice's rate
  ASSERT_TRUE(control.selectEngine(2));                  // a 16 kHz voice
  QSignalSpy stops(&control, &EngineControl::AudioStop);
  ASSERT_TRUE(control.speak("Hi."));
  // The speech still ends with AudioStop, although none of its 16 kHz samples could go into the 8
  // kHz file.
  ASSERT_TRUE(stops.wait(60000));
  const testing::WavData wav = readWav(path("rate.wav"));
  EXPECT_EQ(wav.sampleRate, 8000);
  EXPECT_TRUE(wav.samples.empty());
}

TEST_F(FliteEngineControlTest, PlaysToTheDeviceWhenNoFileIsSet) {
  RecordedDevice device;
  // Each sink the factory makes counts into the same RecordedDevice.
  FliteEngineControl control([&device] { return std::make_unique<RecordingSink>(device); });
  ASSERT_TRUE(control.setInitialized(1));
  ASSERT_TRUE(control.selectEngine(2));
  ASSERT_TRUE(control.setOutputFile(path("before.wav")));
  // Setting "" after a file returns output to the device; before.wav keeps only its header.
  ASSERT_TRUE(control.setOutputFile(""));
  QSignalSpy stops(&control, &EngineControl::AudioStop);
  ASSERT_TRUE(control.speak("Hi."));
  ASSERT_TRUE(stops.wait(60000));
  std::lock_guard lock(device.mutex);
  // The device is opened at engine 2's rate.
  EXPECT_EQ(device.sampleRate, 16000);
  EXPECT_GT(device.samples, 1000u);
  EXPECT_EQ(device.drains, 1);
  EXPECT_TRUE(readWav(path("before.wav")).samples.empty());
}

// The null output keeps real time, so a long text is still sounding while the test acts.
TEST_F(FliteEngineControlTest, PauseHidesTheStatusAndStopDropsEverythingAtOnce) {
  // makeDeviceSink with the null device id.
  FliteEngineControl control([] { return makeDeviceSink(audio::kNullDeviceId); });
  ASSERT_TRUE(control.setInitialized(1));
  QSignalSpy stops(&control, &EngineControl::AudioStop);
  ASSERT_TRUE(control.speak(kLongText));
  ASSERT_TRUE(control.speak(kLongText));
  EXPECT_EQ(control.status(), kStatusSpeaking);

  ASSERT_TRUE(control.pause());
  EXPECT_EQ(control.status(), kStatusIdle);
  ASSERT_TRUE(control.resume());
  EXPECT_EQ(control.status(), kStatusSpeaking);

  ASSERT_TRUE(control.stop());
  EXPECT_EQ(control.status(), kStatusIdle);
  // stop raises one AudioStop. A further wait of 300 ms must then see nothing more from the texts
  // it dropped.
  ASSERT_TRUE(stops.wait(30000));
  EXPECT_FALSE(stops.wait(300));  // the dropped texts raise nothing more
  EXPECT_EQ(stops.count(), 1);
  EXPECT_EQ(control.status(), kStatusIdle);
}

TEST_F(FliteEngineControlTest, TheDefaultDeviceIsTheAudioLayersOutput) {
  // The case expects a WAV at this path once the default control has spoken, so the control's
  // default output reaches the audio layer.
  qputenv("AUDIO_SINK_FILE", QByteArray::fromStdString(path("sink.wav")));
  {
    FliteEngineControl control;
    ASSERT_TRUE(control.setInitialized(1));
    QSignalSpy stops(&control, &EngineControl::AudioStop);
    ASSERT_TRUE(control.speak("Hi."));
    ASSERT_TRUE(stops.wait(60000));
  }
  // The file is read only after the control is destroyed and the mixer is shut down. The variable
  // is unset so it does not affect later cases.
  audio::Mixer::instance().shutdown();
  qunsetenv("AUDIO_SINK_FILE");
  const std::optional<audio::WavData> heard = audio::readWavFile(path("sink.wav"));
  ASSERT_TRUE(heard);
  EXPECT_GT(heard->samples.size(), 1000u);
}

TEST_F(FliteEngineControlTest, TheFactoryMakesFreshControls) {
  const EngineControlFactory factory = fliteEngineControlFactory();
  std::unique_ptr<EngineControl> first = factory();
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->setInitialized(1));
  std::unique_ptr<EngineControl> second = factory();
  ASSERT_TRUE(second);
  // A second control from the same factory does not inherit the first one's initialisation.
  EXPECT_FALSE(second->speed());  // each control starts uninitialised
}

}  // namespace
}  // namespace sapi4

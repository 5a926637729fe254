// The device layer loads the sound library only for a real device (listing the devices lets go of
// it again, and playing to the file sink never loads it), and the resampling library only for sound
// that changes format.
#include "audio/devices.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>

#include "audio/mixer.h"

namespace audio {
namespace {

bool loaded(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// Lists every device, plays a tenth of a second to the file sink in the sink's own format and
// exits 0 when neither the sound library nor the resampling library is loaded afterwards.
[[noreturn]] void listAndPlayToTheFileSink(const std::filesystem::path& sink) {
  setenv("AUDIO_SINK_FILE", sink.c_str(), 1);
  setenv("AUDIO_SINK_FORMAT", "22050:1", 1);
  const auto outputs = outputDevices();
  const auto inputs = inputDevices();
  bool listedAlike = outputDevices().size() == outputs.size() && inputDevices().size() == inputs.size();
  auto channel = Mixer::instance().openChannel(defaultOutputDevice().id, WaveFormat{22050, 16, 1});
  std::vector<uint8_t> samples(4410, 0x10);
  channel->write(samples);
  std::promise<bool> played;
  channel->mark([&](bool reached) { played.set_value(reached); });
  const bool reached = played.get_future().get();
  channel.reset();
  Mixer::instance().shutdown();
  const bool unloaded = !loaded("libportaudio.so.2") && !loaded("libswresample.so.4");
  std::exit(listedAlike && reached && outputs.front().id == kFileSinkDeviceId && unloaded ? 0 : 1);
}

TEST(Devices, ListingThemAndPlayingToTheFileSinkInItsFormatLoadNeitherSoundNorResamplingLibrary) {
  const auto sink = std::filesystem::path(std::getenv("ORABEL_TEST_SCRATCH")) / "unloaded-sink.wav";
  // A process of its own, so that no other case has loaded the libraries before.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(listAndPlayToTheFileSink(sink), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace audio

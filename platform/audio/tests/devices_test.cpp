// The device layer loads the sound library only for a real device (listing the devices lets go of
// it again, and playing to the file sink or capturing from the file source never loads it), and the
// resampling library only for sound that changes format.
#include "audio/devices.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "audio/capture.h"
#include "audio/mixer.h"
#include "audio/wav_file.h"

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

// Captures a file through the file source, then asks to capture from and play to devices that are
// not the sound library's, and exits 0 when the sound library was never loaded.
[[noreturn]] void captureFromTheFileSourceAndUseOtherDevices(const std::filesystem::path& source) {
  const WaveFormat format{16000, 16, 1};
  {
    WavWriter w;
    if (!w.open(source, format)) std::exit(2);
    w.write(std::vector<uint8_t>(3200, 1));
  }
  setenv("AUDIO_SOURCE_FILE", source.c_str(), 1);
  size_t captured = 0;
  if (auto capture = CaptureStream::open(kFileSourceDeviceId, format, /*paced=*/false)) {
    std::vector<uint8_t> buffer(1024);
    while (size_t n = capture->read(buffer)) captured += n;
  }
  bool refused = !CaptureStream::open("no-such-device", format);
  unsetenv("AUDIO_SOURCE_FILE");
  refused = refused && !CaptureStream::open(kFileSourceDeviceId, format);
  // Played to nothing, at a device's pace.
  auto channel = Mixer::instance().openChannel("no-such-device", format);
  channel->write(std::vector<uint8_t>(320, 0x10));
  std::promise<bool> played;
  channel->mark([&](bool reached) { played.set_value(reached); });
  const bool reached = played.get_future().get();
  channel.reset();
  Mixer::instance().shutdown();
  std::exit(captured == 3200 && refused && reached && !loaded("libportaudio.so.2") ? 0 : 1);
}

// Lists the devices (which starts the sound library, and with it the sound servers' clients) with
// stderr going to a file, and exits 0 when the file is still empty: none of the libraries'
// complaints about a machine without a sound card or sound server, or with a damaged JACK store.
[[noreturn]] void listIntoAnEmptyStderr(const std::filesystem::path& log) {
  unsetenv("AUDIO_SINK_FILE");
  const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (file < 0 || ::dup2(file, STDERR_FILENO) < 0) std::exit(2);
  ::close(file);
  outputDevices();
  struct stat written {};
  std::exit(::stat(log.c_str(), &written) == 0 && written.st_size == 0 ? 0 : 1);
}

// Lists the devices with stderr closed, as some hosts start their plug-ins, and exits 0 when it is
// still closed afterwards: nothing opened meanwhile took its place.
[[noreturn]] void listWithStderrClosed() {
  unsetenv("AUDIO_SINK_FILE");
  ::close(STDERR_FILENO);
  inputDevices();
  std::exit(::fcntl(STDERR_FILENO, F_GETFD) == -1 && errno == EBADF ? 0 : 1);
}

// Runs a check in a process of its own, so that no other case has loaded the libraries before.
template <typename Check>
void expectExitsCleanInAProcessOfItsOwn(Check check) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

std::filesystem::path scratchFile(const char* name) {
  return std::filesystem::path(std::getenv("ORABEL_TEST_SCRATCH")) / name;
}

TEST(Devices, ListingThemAndPlayingToTheFileSinkInItsFormatLoadNeitherSoundNorResamplingLibrary) {
  const auto sink = scratchFile("unloaded-sink.wav");
  expectExitsCleanInAProcessOfItsOwn([&] { listAndPlayToTheFileSink(sink); });
}

// Starting the sound library starts clients of every sound server, which may fail on what other
// programs left behind; a device that is not the library's must not depend on that.
TEST(Devices, CapturingFromTheFileSourceAndUsingDevicesNotTheSoundLibrarysLoadNoSoundLibrary) {
  const auto source = scratchFile("unloaded-source.wav");
  expectExitsCleanInAProcessOfItsOwn([&] { captureFromTheFileSourceAndUseOtherDevices(source); });
}

TEST(Devices, StartingTheSoundLibraryWritesNothingToStderrAndLeavesAClosedOneClosed) {
  const auto log = scratchFile("stderr-while-listing.txt");
  expectExitsCleanInAProcessOfItsOwn([&] { listIntoAnEmptyStderr(log); });
  expectExitsCleanInAProcessOfItsOwn([] { listWithStderrClosed(); });
}

}  // namespace
}  // namespace audio

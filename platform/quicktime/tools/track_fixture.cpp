// two_tracks.mov: two picture tracks listed against their layer order and two sound tracks, the
// second one disabled (a second language), for the tests of every enabled track being played.
#include <cmath>
#include <cstdint>
#include <vector>

#include "av_fixture_writer.h"
#include "fixture_movie.h"
#include "quicktime/matrix.h"

namespace qt::fixture {

namespace {

constexpr int kSoundRate = 22050;
constexpr int kSeconds = 2;
constexpr int kFramesPerSecond = 30;

// A solid picture of one colour (red, green, blue), encoded as PNG.
std::vector<uint8_t> solidPicture(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = red, rgb[i + 1] = green, rgb[i + 2] = blue;
  return encodePicture("png", width, height, rgb);
}

// 16-bit big-endian mono sound ('twos'), one run of frames per tenth of a second.
void addToneTrack(Fixture& fixture, int hertz, bool enabled) {
  std::vector<uint8_t> fields(20, 0);
  // Version 0: version, revision and vendor, then channels, bits, compression, packet size and rate.
  fields[9] = 1;
  fields[11] = 16;
  fields[16] = uint8_t(kSoundRate >> 8), fields[17] = uint8_t(kSoundRate);  // 16.16
  TrackDescription& track = fixture.addTrack(kSoundMedia, fourCharCode("twos"), fields);
  track.mediaTimeScale = kSoundRate;
  track.volume = 0x100;
  if (!enabled) track.headerFlags &= ~1u;
  constexpr int kRun = kSoundRate / 10;
  for (int run = 0; run < kSeconds * 10; ++run) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kRun; ++i) {
      const int n = run * kRun + i;
      const auto sample = int16_t(std::lround(8000 * std::sin(2 * M_PI * hertz * n / kSoundRate)));
      bytes.push_back(uint8_t(uint16_t(sample) >> 8)), bytes.push_back(uint8_t(sample));
    }
    fixture.addSample(int64_t(run) * kRun, kRun, std::move(bytes));
    fixture.movie.tracks.back().samples.back().count = kRun;
  }
}

}  // namespace

bool writeTrackMovies(const std::filesystem::path& dir) {
  Fixture f;
  const int frames = kSeconds * kFramesPerSecond;
  const uint32_t frameUnits = kScale / kFramesPerSecond;
  // Track 1: a red 40 x 30 picture at (100, 80), in front (layer -1) though listed first.
  TrackDescription& front = addPictureTrack(f, 40, 30, 40, 30);
  front.layer = -1;
  translateMatrix(front.matrix, 100 << 16, 80 << 16);
  const std::vector<uint8_t> red = solidPicture(40, 30, 255, 0, 0);
  for (int n = 0; n < frames; ++n) f.addSample(n * frameUnits, frameUnits, red);
  // Track 2: the 160 x 120 bars behind it.
  addPictureTrack(f, 160, 120, 160, 120);
  for (int n = 0; n < frames; ++n) f.addSample(n * frameUnits, frameUnits, encodeStill("png", 160, 120, n));
  // Tracks 3 and 4: 440 Hz heard, 880 Hz (the other language) disabled.
  addToneTrack(f, 440, true);
  addToneTrack(f, 880, false);
  return f.write(dir / "two_tracks.mov");
}

}  // namespace qt::fixture

// Any bytes as a QuickTime / MPEG-4 file: the atom reader must refuse what does not hold together,
// and what it accepts must answer every movie, track and media call, and read its samples, within
// the bytes it was given. The writer must turn an accepted movie back into atoms it reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "quicktime/atom_reader.h"
#include "quicktime/movie.h"
#include "quicktime/movie_writer.h"

namespace {

constexpr int kStepsPerTrack = 16;
constexpr size_t kSampleLimit = 1 << 20;

void walkTrack(qt::Movie& movie, qt::Track& track) {
  track.offset();
  track.duration();
  track.naturalBox();
  track.chapterTrack(1);
  qt::Media& media = track.media();
  std::vector<uint8_t> bytes;
  qt::TimeValue time = 0, sampleTime = 0, sampleDuration = 0;
  int flags = qt::kNextTimeMediaSample | qt::kNextTimeEdgeOK;
  for (int step = 0; step < kStepsPerTrack; ++step, flags = qt::kNextTimeMediaSample) {
    time = track.nextInterestingTime(flags, time, qt::kFixed1, nullptr);
    if (time < 0) break;
    qt::TimeValue mediaTime = track.trackTimeToMediaTime(time);
    if (mediaTime < 0) continue;
    qt::OSType format = 0;
    if (media.getSample(mediaTime, kSampleLimit, bytes, &sampleTime, &sampleDuration, &format) ==
            qt::kNoErr &&
        bytes.size() > kSampleLimit)
      std::abort();
  }
  track.nextInterestingTime(qt::kNextTimeSyncSample, movie.duration(), -qt::kFixed1, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  qt::MovieError error = qt::kNoErr;
  auto description = qt::readMovieAtoms(*qt::memorySource(input), error);
  if (!description) {
    if (error == qt::kNoErr) std::abort();  // a refusal always says why
    return 0;
  }
  // Samples come from the input itself, never from files the input names.
  description->packetData = std::make_shared<const std::vector<uint8_t>>(input.begin(), input.end());
  std::vector<uint8_t> written = qt::serializeMovieResource(*description);
  qt::Movie movie(std::move(*description));
  movie.duration();
  movie.box();
  for (int n = 1; n <= movie.trackCount() && n <= 8; ++n) walkTrack(movie, *movie.track(n));

  // What we read, we write in a form we read back (the 8-byte atom header is the writer's own).
  if (written.size() < 8) std::abort();
  qt::MovieError again = qt::kNoErr;
  if (!qt::parseMovieResource(std::span(written).subspan(8), again)) std::abort();
  return 0;
}

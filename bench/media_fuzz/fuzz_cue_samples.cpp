// Cue points from any cue-track samples: the input gives the text sample format, the track's
// start, and the samples (times, sizes, bytes; sizes may run past the bytes there are). Loading
// must never read outside the samples, and what it loads must hold only names a sample can carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "player/movie_player.h"
#include "player/track_ref.h"

namespace {

constexpr uint32_t kScale = 600;
const std::string kCueTrackName = "Tonecraft Cue Point Data";

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t word() { return uint16_t(byte() << 8 | byte()); }
  std::vector<uint8_t> rest() const { return {data_ + std::min(at_, size_), data_ + size_}; }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

qt::MovieDescription cueMovie(Input& in) {
  qt::MovieDescription movie;
  movie.timeScale = kScale;
  qt::TrackDescription track;
  track.id = 1;
  track.mediaType = qt::kTextMedia;
  track.mediaTimeScale = kScale;
  qt::SampleDescription description;
  description.dataFormat = in.byte() & 1 ? qt::fourCharCode("teXt") : qt::fourCharCode("text");
  track.descriptions.push_back(description);
  std::vector<uint8_t> name{uint8_t(kCueTrackName.size())};
  name.insert(name.end(), kCueTrackName.begin(), kCueTrackName.end());
  track.userData.add(0xA9544344, name);
  int64_t start = in.word();
  int count = in.byte() % 17;
  int64_t time = 0;
  uint64_t offset = 0;
  for (int i = 0; i < count; ++i) {
    qt::Sample sample;
    sample.decodeTime = time;
    sample.duration = in.word() % 2000 + 1;
    sample.size = in.byte();
    sample.offset = offset;
    offset += sample.size;
    time += sample.duration;
    track.samples.push_back(sample);
  }
  track.mediaDuration = time;
  if (start > 0) track.edits = {{start, -1, qt::kFixed1}, {time, 0, qt::kFixed1}};
  track.duration = start + time;
  movie.duration = track.duration;
  movie.tracks.push_back(std::move(track));
  movie.packetData = std::make_shared<const std::vector<uint8_t>>(in.rest());
  return movie;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  cinebox::MoviePlayer player(nullptr, {});
  player.SetPlayerMovie(std::make_unique<qt::Movie>(cueMovie(in)));
  std::unique_ptr<cinebox::CuePointList> cues = cinebox::LoadCuePoints(player);
  if (!cues) return 0;
  for (uint32_t i = 0; i < cues->count(); ++i) {
    const cinebox::CuePoint& cue = cues->at(i);
    if (cue.name.size() > 32) std::abort();  // longer samples give no list at all
    cinebox::CuePointInfo info = cinebox::copyCuePointInfo(cue);
    if (std::memchr(info.name, 0, sizeof info.name) == nullptr) std::abort();
    cues->countBefore(uint32_t(cue.time));
    cues->countNamedBefore(uint32_t(cue.time) + 1, cue.name);
  }
  return 0;
}

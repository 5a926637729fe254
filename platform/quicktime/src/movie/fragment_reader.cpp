#include "fragment_reader.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "box_reader.h"
#include "quicktime/atom_reader.h"
#include "quicktime/time_math.h"

namespace qt {
namespace {

// 'tfhd' flags.
constexpr uint32_t kBaseDataOffset = 0x1, kDescriptionIndex = 0x2, kDefaultDuration = 0x8,
                   kDefaultSize = 0x10, kDefaultFlags = 0x20, kBaseIsMoof = 0x20000;
// 'trun' flags.
constexpr uint32_t kDataOffset = 0x1, kFirstSampleFlags = 0x4, kSampleDuration = 0x100, kSampleSize = 0x200,
                   kSampleFlags = 0x400, kCompositionOffset = 0x800;
// Sample flags: the sample is no sync sample.
constexpr uint32_t kNonSyncSample = 0x10000;

// One 'traf' as its header and decode time atom give it.
struct TrackFragment {
  TrackDescription* track = nullptr;
  FragmentDefaults defaults;
  uint64_t base = 0;                      // where its data offsets count from
  std::optional<int64_t> baseDecodeTime;  // 'tfdt'
};

TrackDescription* trackWithId(MovieDescription& movie, uint32_t id) {
  for (auto& track : movie.tracks)
    if (track.id == id) return &track;
  return nullptr;
}

bool readTrackFragmentHeader(std::span<const uint8_t> tfhd, const MovieExtends& extends,
                             MovieDescription& movie, uint64_t implicitBase, uint64_t moofOffset,
                             TrackFragment& fragment) {
  BoxReader reader(tfhd);
  const uint32_t flags = reader.u32() & 0xFFFFFF;
  const uint32_t id = reader.u32();
  fragment.track = trackWithId(movie, id);
  for (const auto& defaults : extends.tracks)
    if (defaults.trackId == id) fragment.defaults = defaults;
  fragment.base = flags & kBaseIsMoof ? moofOffset : implicitBase;
  if (flags & kBaseDataOffset) fragment.base = reader.u64();
  if (flags & kDescriptionIndex) fragment.defaults.descriptionIndex = reader.u32();
  if (flags & kDefaultDuration) fragment.defaults.duration = reader.u32();
  if (flags & kDefaultSize) fragment.defaults.size = reader.u32();
  if (flags & kDefaultFlags) fragment.defaults.flags = reader.u32();
  return reader.ok() && fragment.track && fragment.defaults.descriptionIndex >= 1 &&
         fragment.defaults.descriptionIndex <= fragment.track->descriptions.size();
}

std::optional<int64_t> readDecodeTime(std::span<const uint8_t> tfdt) {
  BoxReader reader(tfdt);
  const uint8_t version = reader.u8();
  reader.skip(3);
  const uint64_t time = version == 1 ? reader.u64() : reader.u32();
  if (!reader.ok() || time > uint64_t(INT64_MAX)) return std::nullopt;
  return int64_t(time);
}

int64_t endOfSamples(const TrackDescription& track) {
  if (track.samples.empty()) return 0;
  const Sample& last = track.samples.back();
  return last.decodeTime + int64_t(last.duration);
}

// Reads one 'trun' into the track; `dataEnd` is where the samples before it ended in the file and
// becomes where these end.
bool readTrackRun(std::span<const uint8_t> trun, TrackFragment& fragment, uint64_t& dataEnd,
                  SampleBudget& budget) {
  BoxReader reader(trun);
  const uint32_t flags = reader.u32() & 0xFFFFFF;
  const uint32_t count = reader.u32();
  uint64_t offset = dataEnd;
  if (flags & kDataOffset) {
    const int64_t relative = int32_t(reader.u32());
    if (relative < 0 && uint64_t(-relative) > fragment.base) return false;
    offset = fragment.base + uint64_t(relative);
  }
  std::optional<uint32_t> firstFlags;
  if (flags & kFirstSampleFlags) firstFlags = reader.u32();
  const size_t entryBytes =
      4 * size_t(std::popcount(flags & (kSampleDuration | kSampleSize | kSampleFlags | kCompositionOffset)));
  if (!reader.ok() || (entryBytes > 0 && count > reader.remaining() / entryBytes) || !budget.take(count))
    return false;
  TrackDescription& track = *fragment.track;
  int64_t time = endOfSamples(track);
  if (fragment.baseDecodeTime) time = std::max(time, *fragment.baseDecodeTime);
  fragment.baseDecodeTime.reset();  // a later run of the fragment goes on from this one
  track.samples.reserve(track.samples.size() + count);
  for (uint32_t i = 0; i < count; ++i) {
    Sample sample;
    sample.duration = flags & kSampleDuration ? reader.u32() : fragment.defaults.duration;
    sample.size = flags & kSampleSize ? reader.u32() : fragment.defaults.size;
    uint32_t sampleFlags = flags & kSampleFlags ? reader.u32() : fragment.defaults.flags;
    if (i == 0 && firstFlags) sampleFlags = *firstFlags;
    if (flags & kCompositionOffset) sample.compositionOffset = int32_t(reader.u32());
    sample.offset = offset;
    sample.decodeTime = time;
    sample.descriptionIndex = fragment.defaults.descriptionIndex;
    sample.sync = !(sampleFlags & kNonSyncSample);
    if (time > INT64_MAX - int64_t(sample.duration) || offset > UINT64_MAX - sample.size) return false;
    time += sample.duration;
    offset += sample.size;
    track.samples.push_back(sample);
  }
  dataEnd = offset;
  return reader.ok();
}

bool readTrackFragment(std::span<const uint8_t> traf, uint64_t moofOffset, const MovieExtends& extends,
                       MovieDescription& movie, uint64_t& dataEnd, SampleBudget& budget) {
  TrackFragment fragment;
  bool haveHeader = false;
  // The header comes first; the decode time before the runs it places.
  return forEachAtom(traf, [&](OSType type, std::span<const uint8_t> body) {
    if (type == fourCharCode("tfhd")) {
      haveHeader = readTrackFragmentHeader(body, extends, movie, dataEnd, moofOffset, fragment);
      dataEnd = fragment.base;
      return haveHeader;
    }
    if (type == fourCharCode("tfdt")) return (fragment.baseDecodeTime = readDecodeTime(body)).has_value();
    if (type == fourCharCode("trun")) return haveHeader && readTrackRun(body, fragment, dataEnd, budget);
    return true;
  });
}

}  // namespace

bool readMovieExtends(std::span<const uint8_t> mvex, MovieExtends& extends) {
  extends.present = true;
  return forEachAtom(mvex, [&](OSType type, std::span<const uint8_t> body) {
    if (type != fourCharCode("trex")) return true;
    BoxReader reader(body);
    reader.skip(4);  // version, flags
    FragmentDefaults defaults;
    defaults.trackId = reader.u32();
    defaults.descriptionIndex = reader.u32();
    defaults.duration = reader.u32();
    defaults.size = reader.u32();
    defaults.flags = reader.u32();
    extends.tracks.push_back(defaults);
    return reader.ok();
  });
}

bool readMovieFragment(std::span<const uint8_t> moof, uint64_t moofOffset, const MovieExtends& extends,
                       MovieDescription& movie, SampleBudget& budget) {
  // Without an explicit base, the first track fragment's data counts from the 'moof' atom and each
  // later one's from where the one before it ended.
  uint64_t dataEnd = moofOffset;
  return forEachAtom(moof, [&](OSType type, std::span<const uint8_t> body) {
    return type != fourCharCode("traf") ||
           readTrackFragment(body, moofOffset, extends, movie, dataEnd, budget);
  });
}

void finishFragmentedTracks(MovieDescription& movie) {
  for (auto& track : movie.tracks) {
    track.mediaDuration = std::max(track.mediaDuration, endOfSamples(track));
    const int64_t mediaLength = rescaleTime(track.mediaDuration, movie.timeScale, track.mediaTimeScale);
    if (track.edits.empty()) {
      track.duration = std::max(track.duration, mediaLength);
      // The movie resource was written before the pictures, so no edit says that reordered frames
      // are shown from the first display time on: the track starts there, as when an edit says so,
      // and runs as long as its media, up to the last picture shown.
      int64_t firstShown = INT64_MAX;
      for (const Sample& sample : track.samples)
        firstShown = std::min(firstShown, addTimes(sample.decodeTime, sample.compositionOffset));
      if (!track.samples.empty() && firstShown > 0 && firstShown < track.mediaDuration)
        track.edits = {{mediaLength, firstShown, kFixed1}};
    } else {
      // The edit that shows the media last runs on over what the fragments added.
      EditEntry& last = track.edits.back();
      if (last.mediaTime >= 0 && last.rate == kFixed1 && last.mediaTime < track.mediaDuration)
        last.duration = std::max(last.duration, rescaleTime(track.mediaDuration - last.mediaTime,
                                                            movie.timeScale, track.mediaTimeScale));
      int64_t total = 0;
      for (const auto& edit : track.edits) total = addTimes(total, edit.duration);
      track.duration = std::max(track.duration, total);
    }
    movie.duration = std::max(movie.duration, track.duration);
  }
}

}  // namespace qt

/*
 * Answers questions about a single track's sample table: how many samples it has, which sample
 * covers a media time, and that sample's bytes and format. It also picks samples to keep in
 * memory. Lookup goes by decode time unless some sample has a composition offset. In that case it
 * searches a display-order index that hasCompositionOffsets builds on first use. The sample count
 * is cached the same way, and getSample and loadIntoRam record their result with setMoviesError.
 */
#include <algorithm>
#include <new>

#include "quicktime/movie.h"
#include "quicktime/time_math.h"

namespace qt {

long Media::sampleCount() const {
  if (sampleCount_ < 0) {
    // A negative cache means not yet counted. Each table entry adds its count, so one entry may
    // stand for several samples.
    sampleCount_ = 0;
    for (const Sample& sample : track_.samples) sampleCount_ += long(sample.count);
  }
  return sampleCount_;
}

long Media::sampleAt(TimeValue mediaTime) const {
  const auto& samples = track_.samples;
  if (hasCompositionOffsets()) return displayedSampleAt(mediaTime);
  // The search needs the table in decode order. Example: entries start at 0 and at 10, each
  // lasting 10. Time 15 lands on the second entry, and since 15 < 20 the result is index 1.
  auto it = std::upper_bound(samples.begin(), samples.end(), mediaTime,
                             [](TimeValue t, const Sample& s) { return t < s.decodeTime; });
  if (it == samples.begin()) return -1;
  --it;
  // A zero duration still covers one time unit, and a time that falls in a gap after a sample's
  // end finds nothing.
  if (mediaTime >= addTimes(it->decodeTime, std::max<uint32_t>(it->duration, 1))) return -1;
  return long(it - samples.begin());
}

TimeValue Media::lastShownTime() const {
  const auto& samples = track_.samples;
  if (samples.empty()) return -1;
  // Without offsets, the last entry's decode time is taken as the last shown time.
  if (!hasCompositionOffsets()) return samples.back().decodeTime;
  const Sample& last = samples[size_t(displayOrder_.back())];
  return addTimes(last.decodeTime, last.compositionOffset);
}

bool Media::hasCompositionOffsets() const {
  // When no sample has an offset, displayOrder_ stays empty and this scan repeats on every call.
  if (displayOrder_.empty())
    for (const Sample& sample : track_.samples)
      if (sample.compositionOffset != 0) {
        // Media time means display time: index the samples in the order they are shown.
        for (size_t i = 0; i < track_.samples.size(); ++i) displayOrder_.push_back(long(i));
        std::sort(displayOrder_.begin(), displayOrder_.end(), [&](long a, long b) {
          auto& x = track_.samples[size_t(a)];
          auto& y = track_.samples[size_t(b)];
          return addTimes(x.decodeTime, x.compositionOffset) < addTimes(y.decodeTime, y.compositionOffset);
        });
        break;
      }
  return !displayOrder_.empty();
}

long Media::displayedSampleAt(TimeValue mediaTime) const {
  const auto& samples = track_.samples;
  auto shown = [&](long index) {
    return addTimes(samples[size_t(index)].decodeTime, samples[size_t(index)].compositionOffset);
  };
  auto it = std::upper_bound(displayOrder_.begin(), displayOrder_.end(), mediaTime,
                             [&](TimeValue t, long index) { return t < shown(index); });
  if (it == displayOrder_.begin()) return -1;
  --it;
  const Sample& sample = samples[size_t(*it)];
  // Uses the same coverage rule as sampleAt but measures from the shown time. The value returned
  // indexes track_.samples, not displayOrder_.
  return mediaTime < addTimes(shown(*it), std::max<uint32_t>(sample.duration, 1)) ? *it : -1;
}

MovieError Media::getSample(TimeValue mediaTime, size_t maxSize, std::vector<uint8_t>& bytes,
                            TimeValue* sampleTime, TimeValue* sampleDuration, OSType* dataFormat) const {
  const long index = sampleAt(mediaTime);
  const Sample* sample = index < 0 ? nullptr : &track_.samples[size_t(index)];
  // A maxSize of 0 means no limit, and a sample larger than a nonzero limit is refused before any
  // read.
  MovieError error = !sample                             ? kInvalidTime
                     : maxSize && sample->size > maxSize ? kMaxSizeToGrowTooSmall
                                                         : readSample(*sample, bytes);
  if (error == kNoErr) {
    if (sampleTime) *sampleTime = sample->decodeTime;
    if (sampleDuration) *sampleDuration = sample->duration;
    // descriptionIndex counts from 1.
    if (dataFormat) *dataFormat = track_.descriptions[sample->descriptionIndex - 1].dataFormat;
  }
  setMoviesError(error);
  return error;
}

MovieError Media::loadIntoRam(TimeValue start, TimeValue duration) const {
  if (start < 0 || duration < 0) {
    setMoviesError(kParamErr);
    return kParamErr;
  }
  std::vector<const Sample*> chosen;
  for (const Sample& sample : track_.samples)
    if (sample.decodeTime >= start && sample.decodeTime - start < duration) chosen.push_back(&sample);
  const MovieError error = movie_.keepSamplesInRam(track_, chosen);
  setMoviesError(error);
  return error;
}

MovieError Media::readSample(const Sample& sample, std::vector<uint8_t>& bytes) const {
  bytes.clear();
  const ByteSource* data = movie_.dataSourceFor(track_);
  // The size a file declares is believed only as far as the bytes are there.
  if (!data || sample.offset > data->size() || sample.size > data->size() - sample.offset)
    return kDataNotOpenForRead;
  try {
    bytes.resize(sample.size);
  } catch (const std::bad_alloc&) {
    return kMemFullErr;
  }
  if (data->read(sample.offset, bytes.data(), sample.size)) return kNoErr;
  // A failed read leaves bytes empty rather than partly filled.
  bytes.clear();
  return kDataNotOpenForRead;
}

}  // namespace qt

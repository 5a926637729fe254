#include <algorithm>

#include "quicktime/movie.h"

namespace qt {

long Media::sampleAt(TimeValue mediaTime) const {
  const auto& samples = track_.samples;
  if (hasCompositionOffsets()) return displayedSampleAt(mediaTime);
  auto it = std::upper_bound(samples.begin(), samples.end(), mediaTime,
                             [](TimeValue t, const Sample& s) { return t < s.decodeTime; });
  if (it == samples.begin()) return -1;
  --it;
  if (mediaTime >= it->decodeTime + TimeValue(std::max<uint32_t>(it->duration, 1))) return -1;
  return long(it - samples.begin());
}

bool Media::hasCompositionOffsets() const {
  if (displayOrder_.empty())
    for (const Sample& sample : track_.samples)
      if (sample.compositionOffset != 0) {
        // Media time means display time: index the samples in the order they are shown.
        for (size_t i = 0; i < track_.samples.size(); ++i) displayOrder_.push_back(long(i));
        std::sort(displayOrder_.begin(), displayOrder_.end(), [&](long a, long b) {
          auto& x = track_.samples[size_t(a)];
          auto& y = track_.samples[size_t(b)];
          return x.decodeTime + x.compositionOffset < y.decodeTime + y.compositionOffset;
        });
        break;
      }
  return !displayOrder_.empty();
}

long Media::displayedSampleAt(TimeValue mediaTime) const {
  const auto& samples = track_.samples;
  auto shown = [&](long index) {
    return samples[size_t(index)].decodeTime + samples[size_t(index)].compositionOffset;
  };
  auto it = std::upper_bound(displayOrder_.begin(), displayOrder_.end(), mediaTime,
                             [&](TimeValue t, long index) { return t < shown(index); });
  if (it == displayOrder_.begin()) return -1;
  --it;
  const Sample& sample = samples[size_t(*it)];
  return mediaTime < shown(*it) + TimeValue(std::max<uint32_t>(sample.duration, 1)) ? *it : -1;
}

MovieError Media::getSample(TimeValue mediaTime, size_t maxSize, std::vector<uint8_t>& bytes,
                            TimeValue* sampleTime, TimeValue* sampleDuration, OSType* dataFormat) const {
  long index = sampleAt(mediaTime);
  MovieError error = kNoErr;
  if (index < 0) {
    error = kInvalidTime;
  } else {
    const Sample& sample = track_.samples[size_t(index)];
    if (maxSize && sample.size > maxSize) {
      error = kMaxSizeToGrowTooSmall;
    } else {
      bytes.resize(sample.size);
      const ByteSource* data = movie_.dataSourceFor(track_);
      if (!data || !data->read(sample.offset, bytes.data(), sample.size)) {
        bytes.clear();
        error = kDataNotOpenForRead;
      } else {
        if (sampleTime) *sampleTime = sample.decodeTime;
        if (sampleDuration) *sampleDuration = sample.duration;
        if (dataFormat) *dataFormat = track_.descriptions[sample.descriptionIndex - 1].dataFormat;
      }
    }
  }
  setMoviesError(error);
  return error;
}

}  // namespace qt

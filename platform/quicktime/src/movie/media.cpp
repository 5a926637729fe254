#include <algorithm>

#include "quicktime/movie.h"

namespace qtml {

long Media::sampleAt(TimeValue mediaTime) const {
  const auto& samples = track_.samples;
  auto it = std::upper_bound(samples.begin(), samples.end(), mediaTime,
                             [](TimeValue t, const Sample& s) { return t < s.decodeTime; });
  if (it == samples.begin()) return -1;
  --it;
  if (mediaTime >= it->decodeTime + TimeValue(std::max<uint32_t>(it->duration, 1))) return -1;
  return long(it - samples.begin());
}

MovieError Media::getSample(TimeValue mediaTime, size_t maxSize, std::vector<uint8_t>& bytes, TimeValue* sampleTime,
                            TimeValue* sampleDuration, FourCC* dataFormat) const {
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

}  // namespace qtml

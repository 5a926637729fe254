// Decodes the frames of one video track with libavcodec: samples come from our tables, codec
// parameters from libavformat's stream for the same track, each sample by its own sample description
// (a track joined from clips of other formats or sizes). A seek decodes from the previous sync
// sample, so the frame asked for is exact, not the key frame; playing forward decodes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "quicktime/movie_types.h"
#include "quicktime/pixel_target.h"

struct AVCodecContext;
struct AVFrame;

namespace qt {

class Movie;
class Region;
struct MatrixRecord;
class Track;

class FrameDecoder {
 public:
  static std::unique_ptr<FrameDecoder> create(Movie& movie, Track& track);
  ~FrameDecoder();

  // The decoded frame of the sample covering `mediaTime`, or null when it cannot be decoded.
  const AVFrame* frameAt(TimeValue mediaTime);
  // How often decoding had to start again from a key frame with frames in the decoder.
  long restarts() const;
  // The width and height of the largest picture the track decodes to, taken from the first picture
  // of each of its parts (what the file holds, whatever its headers declare); 0 x 0 when it decodes
  // none.
  static std::pair<int, int> largestPictureSize(Movie& movie, Track& track);
  // Scales `frame` onto `dest` (target coordinates) with point sampling, writing only pixels
  // inside `clip` when one is given.
  static bool draw(const AVFrame& frame, const PixelTarget& target, const Rect& dest, const Region* clip);
  // Draws `frame`, taken as `width` x `height` (the track's size), through `matrix` into the
  // target; the matrix may turn it by any angle.
  static bool drawTransformed(const AVFrame& frame, const PixelTarget& target, int width, int height,
                              const MatrixRecord& matrix, const Region* clip);

 private:
  struct State;
  explicit FrameDecoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// An opened decoder for the samples of `track` that use its sample description `description`
// (1-based): the stream that libavformat reports for the track (found by track id in our QuickTime
// reading, by stream index + 1 in other containers), or that one description read on its own when
// the track has several; null when none opens. `uncompressed`, when given, tells whether the codec's
// samples are plain PCM. Caller frees with avcodec_free_context.
AVCodecContext* openTrackDecoder(Movie& movie, Track& track, uint32_t description,
                                 bool* uncompressed = nullptr);

// The codec of a picture or sound track (its four-character code) when no installed decoder reads
// it; empty when one does, or when the track holds neither.
std::string missingDecoderOf(Movie& movie, Track& track);

}  // namespace qt

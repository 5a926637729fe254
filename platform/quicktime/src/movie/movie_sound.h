// The sound of one of a movie's sound tracks, decoded with libavcodec, converted with
// libswresample to 16-bit samples and played through the process's audio mixer, which applies the
// movie's volume as it mixes. Each sample is decoded by its own sample description (a track joined from
// clips of other codecs, rates or channel counts); a part no decoder here reads plays as silence. Each
// decoded frame is converted from its own channel layout, sample
// format and rate, so a sound whose format changes part-way plays whole and in tune. Sound plays only while
// the movie runs forward at rate 1; any other rate, or a jump, drops what was queued and starts again at the
// movie's time.
#pragma once

#include <cstdint>
#include <memory>

#include "quicktime/movie.h"

namespace qt {

class MovieSound {
 public:
  // Null when the track is no sound track, holds no samples or its codec is not available.
  static std::unique_ptr<MovieSound> create(Movie& movie, Track& track);
  ~MovieSound();
  Track& track() const;

  // Keeps sound queued from movie time `now` to a little ahead of it.
  void play(TimeValue now);
  // Drops what is queued; the next play starts again from its time.
  void stop();

 private:
  struct State;
  explicit MovieSound(std::unique_ptr<State> state);
  bool useDescription(uint32_t index);
  void restart(TimeValue mediaTime);
  bool feedRun(TimeValue until);
  void writeFrames();
  bool followFormat();
  void writeSilence(TimeValue mediaTime);
  void endConversion();
  void convertAndWrite(const uint8_t* const* planes, int samples);
  void followVolume();

  std::unique_ptr<State> state_;
};

}  // namespace qt

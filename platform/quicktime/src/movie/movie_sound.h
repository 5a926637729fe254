// The sound of one of a movie's sound tracks, decoded with libavcodec, converted with
// libswresample to 16-bit samples and played through the process's audio mixer, which applies the
// movie's volume as it mixes. Each sample is decoded by its own sample description (a track joined from
// clips of other codecs, rates or channel counts), and each decoded frame is converted from its own
// channel layout, sample format and rate, so a sound whose format changes part-way plays whole and in
// tune.
// The sound keeps the movie's clock: each media sample is placed at the movie time its edit gives,
// an edit that skips media skips its sound, and whatever gives no sound (an empty edit in the middle,
// a part no decoder here reads, packets that fail to decode, an edit past the last sample) is as long a
// silence. Sound plays only while the movie runs forward at rate 1; any other rate, or a jump, drops
// what was queued and starts again at the movie's time.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/audio_format.h"
#include "quicktime/movie.h"

namespace qt {

struct EditSpan;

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
  // Silence owed before any sound was decoded opens the channel in the mix's own format; the sound
  // after it is converted to that.
  static constexpr audio::WaveFormat kSilenceFormat{48000, 16, 2};
  struct State;
  explicit MovieSound(std::unique_ptr<State> state);
  bool useDescription(uint32_t index);
  void restart(TimeValue now);
  void seek(TimeValue mediaTime);
  bool feed(TimeValue until);
  void feedSamples(const EditSpan& span, TimeValue until);
  void nextSpan();
  void drainDecoder();
  void writeFrames();
  void placeFrame();
  bool followFormat();
  int64_t position() const;
  int64_t framesAt(TimeValue movieTime) const;
  int64_t framesAt(const EditSpan& span, TimeValue mediaTime) const;
  TimeValue movieTimeOf(const EditSpan& span, TimeValue mediaTime) const;
  void silenceTo(TimeValue movieTime);
  bool openChannel(const audio::WaveFormat& format = kSilenceFormat);
  void padTo(int64_t frames, int64_t slack);
  void endConversion();
  void convertAndWrite(const uint8_t* const* planes, int samples);
  void followVolume();

  std::unique_ptr<State> state_;
};

}  // namespace qt

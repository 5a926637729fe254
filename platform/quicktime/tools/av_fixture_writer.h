// Ordinary test movies made with libavformat's own muxers and libavcodec's encoders.
#pragma once

#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace qt::fixture {

struct VideoSpec {
  const char* encoder;  // libavcodec encoder name; nullptr: sound only, as long as the frames would last
  int width, height;
  int framesPerSecond;
  int frames;
  int timeScale = 600;       // stream time base 1/timeScale where the container allows
  int keyFrameInterval = 0;  // 0: one key frame a second
  int bFrames = 2;           // most B-frames in a row, for encoders that make them
  // The RGB24 picture of each frame; null: the numbered bars.
  std::vector<uint8_t> (*picture)(int width, int height, int frameNumber) = nullptr;
  int rotation = 0;  // degrees counter-clockwise in the stream's display matrix, as FFmpeg writes it
};

struct SoundSpec {
  const char* encoder;  // nullptr: no sound
  int sampleRate = 22050;
  // The sound starts this late in the movie (the muxer puts an empty edit before it) and ends with
  // the pictures.
  double delaySeconds = 0;
  double toneHertz = 440;  // the quiet tone it holds
};

// Writes `path` with `format` (a libavformat muxer name) and the muxer's `options` ("movflags=..."
// and the like, separated by ':'). False with a message on stderr on failure.
bool writeAvMovie(const std::string& path, const char* format, const VideoSpec& video, const SoundSpec& sound,
                  const char* options = nullptr);

// One picture of the bars, encoded with `encoder` (used for video tracks written by our writer).
std::vector<uint8_t> encodeStill(const char* encoder, int width, int height, int frameNumber);
// Any RGB24 picture, encoded with `encoder`.
std::vector<uint8_t> encodePicture(const char* encoder, int width, int height,
                                   const std::vector<uint8_t>& rgb);

}  // namespace qt::fixture

// Movies built track by track for the tests: tracks, sample descriptions and sample bytes, written
// with our own writer so each movie carries exactly the atoms a test needs.
#pragma once

#include <cstdio>
#include <filesystem>
#include <vector>

#include "quicktime/movie_writer.h"

namespace qt::fixture {

inline constexpr uint32_t kScale = 600;

inline std::vector<uint8_t> sampleEntry(OSType format, std::vector<uint8_t> fields) {
  std::vector<uint8_t> entry(16, 0);
  uint32_t size = uint32_t(16 + fields.size());
  for (int i = 0; i < 4; ++i)
    entry[i] = uint8_t(size >> (24 - 8 * i)), entry[4 + i] = uint8_t(format >> (24 - 8 * i));
  entry[15] = 1;  // data reference index
  entry.insert(entry.end(), fields.begin(), fields.end());
  return entry;
}

// A movie under construction: tracks plus the bytes of their samples.
struct Fixture {
  MovieDescription movie;
  std::vector<std::vector<std::vector<uint8_t>>> bytes;

  TrackDescription& addTrack(OSType mediaType, OSType format, std::vector<uint8_t> descriptionFields) {
    TrackDescription track;
    track.id = uint32_t(movie.tracks.size() + 1);
    track.mediaType = mediaType;
    track.mediaTimeScale = kScale;
    SampleDescription description;
    description.dataFormat = format;
    description.bytes = sampleEntry(format, std::move(descriptionFields));
    track.descriptions.push_back(description);
    movie.tracks.push_back(std::move(track));
    bytes.emplace_back();
    return movie.tracks.back();
  }
  void addSample(int64_t time, uint32_t duration, std::vector<uint8_t> data, bool sync = true) {
    TrackDescription& track = movie.tracks.back();
    Sample sample;
    sample.decodeTime = time;
    sample.duration = duration;
    sample.sync = sync;
    track.samples.push_back(sample);
    track.mediaDuration = time + duration;
    bytes.back().push_back(std::move(data));
  }
  bool write(const std::filesystem::path& path) {
    movie.timeScale = kScale;
    MovieError error = writeMovieFile(path.string(), movie, bytes);
    if (error) std::fprintf(stderr, "qt_fixture: cannot write %s (%d)\n", path.c_str(), error);
    return error == kNoErr;
  }
};

// A 'png ' video track whose pictures are `width` x `height`, shown in a `boxWidth` x `boxHeight`
// track box.
inline TrackDescription& addPictureTrack(Fixture& fixture, int width, int height, int boxWidth,
                                         int boxHeight) {
  std::vector<uint8_t> fields(70, 0);
  fields[16] = uint8_t(width >> 8), fields[17] = uint8_t(width);
  fields[18] = uint8_t(height >> 8), fields[19] = uint8_t(height);
  fields[20] = 0, fields[21] = 72, fields[24] = 0, fields[25] = 72;  // 72 dpi
  fields[32] = 0, fields[33] = 1;                                    // frame count
  fields[66] = 0, fields[67] = 24;                                   // depth
  fields[68] = 0xFF, fields[69] = 0xFF;                              // no colour table
  TrackDescription& track = fixture.addTrack(kVideoMedia, fourCharCode("png "), fields);
  track.width = boxWidth << 16;
  track.height = boxHeight << 16;
  return track;
}

// two_tracks.mov: picture tracks in layers and a second sound track (track_fixture.cpp).
bool writeTrackMovies(const std::filesystem::path& dir);

// pano.mov and tour.mov: QuickTime VR movies (vr_fixture.cpp in the VR stand-in).
bool writeVrMovies(const std::filesystem::path& dir);

}  // namespace qt::fixture

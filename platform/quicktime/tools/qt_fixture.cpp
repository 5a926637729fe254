// qt_fixture TEST_MEDIA_DIR [SAMPLE_MEDIA_DIR]: writes every movie the tests use. Ordinary movies
// come from libavformat's muxers; movies with cue tracks, odd sample formats and edit lists from
// our own writer, so each carries exactly the atoms a test needs.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "av_fixture_writer.h"
#include "fixture_movie.h"
#include "quicktime/movie_writer.h"

using namespace qt;
namespace fs = std::filesystem;
using fixture::addPictureTrack;
using fixture::Fixture;
using fixture::kScale;

namespace {

const std::string kCueName = "Tonecraft Cue Point Data";
constexpr OSType kCueNameItem = 0xA9544344;

std::vector<uint8_t> bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

std::vector<uint8_t> cueNameItem(const std::string& name) {
  std::vector<uint8_t> item{uint8_t(name.size())};
  item.insert(item.end(), name.begin(), name.end());
  return item;
}

// A text sample: a 16-bit big-endian length, then the text.
std::vector<uint8_t> textSample(const std::string& text) {
  std::vector<uint8_t> sample{uint8_t(text.size() >> 8), uint8_t(text.size())};
  sample.insert(sample.end(), text.begin(), text.end());
  return sample;
}

TrackDescription& addTextTrack(Fixture& fixture, OSType format = fourCharCode("text")) {
  return fixture.addTrack(kTextMedia, format, std::vector<uint8_t>(43, 0));
}

// Cue points at 0, 1000 and 2500 ms (media time scale 600).
void addCues(Fixture& fixture, const std::vector<std::string>& names) {
  int64_t times[] = {0, 600, 1500};
  uint32_t durations[] = {600, 900, 900};
  for (size_t i = 0; i < names.size() && i < 3; ++i)
    fixture.addSample(times[i], durations[i], textSample(names[i]));
}

void addTimeCodeTrack(Fixture& fixture, int seconds) {
  std::vector<uint8_t> fields = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0, 0, 1, 30, 0};
  fixture.addTrack(kTimeCodeMedia, fourCharCode("tmcd"), fields);
  fixture.addSample(0, uint32_t(seconds * kScale), {0, 0, 0, 0});
}

// A 'png ' video track of `frames` stills, 20 units (1/30 s) each.
void addStillsTrack(Fixture& fixture, int frames, int width = 64, int height = 48) {
  addPictureTrack(fixture, width, height, width, height);
  for (int n = 0; n < frames; ++n)
    fixture.addSample(n * 20, 20, fixture::encodeStill("png", width, height, n));
}

bool writeCueMovies(const fs::path& dir) {
  bool ok = true;
  {  // The plain case, with a 0xCA between two words and a time code track.
    Fixture f;
    addTextTrack(f).userData.add(kCueNameItem, cueNameItem(kCueName));
    addCues(f, {"Start", "Chorus\xCAOne", "End"});
    addTimeCodeTrack(f, 4);
    ok &= f.write(dir / "cues.mov");
  }
  {  // Two cue tracks: the higher track number wins.
    Fixture f;
    addTextTrack(f).userData.add(kCueNameItem, cueNameItem(kCueName));
    addCues(f, {"Low1", "Low2", "Low3"});
    addTextTrack(f).userData.add(kCueNameItem, cueNameItem(kCueName));
    addCues(f, {"High1", "High2", "High3"});
    ok &= f.write(dir / "cues_two.mov");
  }
  {  // A leading part of the name counts.
    Fixture f;
    addTextTrack(f).userData.add(kCueNameItem, cueNameItem("Tonecraft Cue"));
    addCues(f, {"P1", "P2", "P3"});
    ok &= f.write(dir / "cues_prefix.mov");
  }
  {  // A longer name does not.
    Fixture f;
    addTextTrack(f).userData.add(kCueNameItem, cueNameItem(kCueName + " 2"));
    addCues(f, {"L1", "L2", "L3"});
    ok &= f.write(dir / "cues_longer.mov");
  }
  {  // A non-text track with the name is skipped; the text track below it is found.
    Fixture f;
    addTextTrack(f).userData.add(kCueNameItem, cueNameItem(kCueName));
    addCues(f, {"Text1", "Text2", "Text3"});
    addTimeCodeTrack(f, 4);
    f.movie.tracks.back().userData.add(kCueNameItem, cueNameItem(kCueName));
    ok &= f.write(dir / "cues_nontext.mov");
  }
  {  // No cue track: the video's chapter track stands in.
    Fixture f;
    addStillsTrack(f, 90);
    f.movie.tracks.back().chapterTrackIds = {2};
    addTextTrack(f);
    addCues(f, {"Chapter 1", "Chapter 2", "Chapter 3"});
    ok &= f.write(dir / "chapters.mov");
  }
  {  // 'teXt' samples are text from the first byte.
    Fixture f;
    addTextTrack(f, fourCharCode("teXt")).userData.add(kCueNameItem, cueNameItem(kCueName));
    for (auto [time, name] : {std::pair{0, "Whole"}, {600, "Sample"}, {1500, "Text"}})
      f.addSample(time, time == 0 ? 600 : 900, bytesOf(name));
    ok &= f.write(dir / "cues_text_format.mov");
  }
  {  // The track starts 600 units (one second) into the movie.
    Fixture f;
    addTextTrack(f).userData.add(kCueNameItem, cueNameItem(kCueName));
    addCues(f, {"O1", "O2", "O3"});
    f.movie.tracks.back().edits = {{600, -1, kFixed1}, {2400, 0, kFixed1}};
    ok &= f.write(dir / "cues_offset.mov");
  }
  {  // A sample over 32 bytes: no cue points at all.
    Fixture f;
    addTextTrack(f).userData.add(kCueNameItem, cueNameItem(kCueName));
    addCues(f, {"Short", std::string(36, 'x'), "End"});
    ok &= f.write(dir / "cues_big.mov");
  }
  {  // Text samples with a negative length word and one longer than its bytes.
    Fixture f;
    addTextTrack(f);
    f.addSample(0, 600, {0xFF, 0xFE, 'a', 'b'});
    f.addSample(600, 600, {0x00, 0x40, 'c', 'u', 't'});
    f.addSample(1200, 600, textSample("Third"));
    ok &= f.write(dir / "text_lengths.mov");
  }
  {  // A controller type of "none" and a short video.
    Fixture f;
    addStillsTrack(f, 30);
    f.movie.userData.add(fourCharCode("ctyp"), bytesOf("none"));
    ok &= f.write(dir / "ctyp_none.mov");
  }
  {  // Video whose key frames are only every tenth sample (a stills track marked so).
    Fixture f;
    addStillsTrack(f, 30);
    for (size_t i = 0; i < f.movie.tracks.back().samples.size(); ++i)
      f.movie.tracks.back().samples[i].sync = i % 10 == 5;
    ok &= f.write(dir / "keys.mov");
  }
  return ok;
}

bool writeOrdinaryMovies(const fs::path& dir) {
  using fixture::writeAvMovie;
  bool ok = true;
  {  // 160 x 120 pictures in the largest box a movie may declare, 32767 x 32767.
    Fixture f;
    addPictureTrack(f, 160, 120, 32767, 32767);
    for (int n = 0; n < 30; ++n) f.addSample(n * 20, 20, fixture::encodeStill("png", 160, 120, n));
    ok &= f.write(dir / "huge_box.mov");
  }
  ok &= writeAvMovie((dir / "bars.mov").string(), "mov", {"png", 160, 120, 30, 90}, {"pcm_s16be"});
  ok &= writeAvMovie((dir / "qtrle.mov").string(), "mov", {"qtrle", 160, 120, 15, 30}, {nullptr});
  ok &= writeAvMovie((dir / "one_second.mov").string(), "mov", {"png", 160, 120, 30, 30}, {"pcm_s16be"});
  ok &=
      writeAvMovie((dir / "h264.mp4").string(), "mp4", {"libx264", 320, 240, 30, 60, 15360}, {"aac", 44100});
  // Square: a quarter turn covers the same box.
  ok &= writeAvMovie((dir / "square.mov").string(), "mov", {"png", 160, 160, 30, 30}, {nullptr});
  // Turned by the display matrix, as phones record.
  for (int degrees : {90, 180, 270})
    ok &= writeAvMovie((dir / ("rotated_" + std::to_string(degrees) + ".mov")).string(), "mov",
                       {"png", 64, 48, 30, 3, 600, 0, 2, nullptr, degrees}, {nullptr});
  // Three seconds of pictures whose sound starts after an empty edit of a second.
  ok &= writeAvMovie((dir / "late_sound.mov").string(), "mov", {"png", 160, 120, 30, 90},
                     {"pcm_s16le", 44100, 1.0});
  // Sound only: the muxer puts all four seconds in one chunk.
  ok &=
      writeAvMovie((dir / "sound_only.mov").string(), "mov", {nullptr, 0, 0, 30, 120}, {"pcm_s16le", 44100});
  // Long GOPs with B-frames, as most movies in the wild are.
  ok &= writeAvMovie((dir / "bframes.mp4").string(), "mp4", {"libx264", 160, 120, 30, 300, 15360, 250, 3},
                     {nullptr});
  ok &= writeAvMovie((dir / "mpeg4_bframes.mov").string(), "mov", {"mpeg4", 160, 120, 30, 300, 600, 250, 2},
                     {nullptr});
  ok &=
      writeAvMovie((dir / "mpeg1.mpg").string(), "mpeg", {"mpeg1video", 320, 240, 25, 50, 90000}, {nullptr});
  ok &= writeAvMovie((dir / "clip.avi").string(), "avi", {"png", 160, 120, 10, 20, 10}, {nullptr});
  // Fragmented, as screen recorders and segmenters write: all samples in fragments, or the first
  // second's in the movie resource and the rest in fragments. Three seconds with sound.
  ok &= writeAvMovie((dir / "fragmented.mp4").string(), "mp4", {"libx264", 160, 120, 30, 90, 15360},
                     {"aac", 44100}, "movflags=frag_keyframe+empty_moov");
  ok &= writeAvMovie((dir / "fragmented_moov.mp4").string(), "mp4", {"libx264", 160, 120, 30, 90, 15360},
                     {"aac", 44100}, "movflags=frag_keyframe");
  // An MPEG-1 program stream with MPEG audio, as video CDs hold.
  ok &= writeAvMovie((dir / "mpeg1_sound.mpg").string(), "mpeg", {"mpeg1video", 320, 240, 25, 75, 90000},
                     {"mp2", 44100});
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qt_fixture TEST_MEDIA_DIR [SAMPLE_MEDIA_DIR]\n");
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);
  fs::path dir = argv[1];
  fs::create_directories(dir);
  bool ok = writeCueMovies(dir) && writeOrdinaryMovies(dir) && fixture::writeVrMovies(dir) &&
            fixture::writeTrackMovies(dir);
  if (ok && argc > 2) {
    fs::path samples = argv[2];
    fs::create_directories(samples);
    for (const char* name : {"bars.mov", "cues.mov", "h264.mp4"})
      fs::copy_file(dir / name, samples / name, fs::copy_options::overwrite_existing);
    // The demo player's first movie: ten seconds of sliding bars with sound.
    ok &= fixture::writeAvMovie((samples / "welcome.mov").string(), "mov", {"png", 320, 240, 30, 300},
                                {"pcm_s16be"});
  }
  return ok ? 0 : 1;
}

// An author's edits through the plug-in's own calls: the editing sprite's movie, as the playback
// interface hands it out, takes the selection; the playback interface cuts, copies and pastes; the
// asset saves the edited movie into the member's file. The movies are made with FFmpeg's encoders,
// and FFmpeg's reader reads the saved files back.
#include <file_size_limit.h>
#include <gtest/gtest.h>
#include <scratch_files.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/wav_file.h"
#include "av_fixture_writer.h"
#include "core/clock.h"
#include "fixture_frames.h"
#include "member/tests/live_sprite_fixture.h"
#include "movie_test_support.h"
#include "quicktime/movie.h"
#include "quicktime/movie_scrap.h"
#include "reference_decode.h"

namespace {

using namespace cinebox;
namespace fs = std::filesystem;

// What FFmpeg's reader makes of a file, as ffprobe shows it: its length and its streams' codecs.
struct FfmpegView {
  double seconds = -1;
  std::vector<std::string> codecs;
};

FfmpegView ffmpegView(const fs::path& file) {
  FfmpegView view;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return view;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    view.seconds = format->duration == AV_NOPTS_VALUE ? 0 : double(format->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < format->nb_streams; ++i)
      view.codecs.push_back(avcodec_get_name(format->streams[i]->codecpar->codec_id));
  }
  avformat_close_input(&format);
  return view;
}

// The number of times `name` (a box type) stands in the file.
int boxesNamed(const fs::path& file, const char* name) {
  const auto bytes = testmain::fileBytes(file.string());
  int count = 0;
  for (size_t at = 0; at + 4 <= bytes.size(); ++at) count += std::memcmp(&bytes[at], name, 4) == 0;
  return count;
}

// A copy of `name` from the test movies in a folder of its own, for the test to write.
fs::path movieFile(const std::string& name, const qt::fixture::VideoSpec& video,
                   const qt::fixture::SoundSpec& sound) {
  const fs::path file = testmain::scratch("edited") / name;
  fs::create_directories(file.parent_path());
  EXPECT_TRUE(qt::fixture::writeAvMovie(file.string(), "mov", video, sound)) << name;
  return file;
}

// The numbered bars' frame a movie shows at `seconds`.
int frameShown(qt::Movie& movie, double seconds) {
  const qt::Rect box = movie.naturalBox();  // the sprite may have its own box
  qt::testing::PixelBuffer pixels(qt::rectWidth(box), qt::rectHeight(box));
  if (!movie.drawFrame(qt::TimeValue(seconds * movie.timeScale()), pixels.target(), box, nullptr)) return -1;
  const QImage image = pixels.image();
  return qt::fixture::frameNumberOf(image.constBits(), int(image.bytesPerLine()), image.width(), 4);
}

QImage pictureShown(qt::Movie& movie, double seconds) {
  const qt::Rect box = movie.naturalBox();  // the sprite may have its own box
  qt::testing::PixelBuffer pixels(qt::rectWidth(box), qt::rectHeight(box));
  EXPECT_TRUE(movie.drawFrame(qt::TimeValue(seconds * movie.timeScale()), pixels.target(), box, nullptr));
  return pixels.image();
}

// FFmpeg's decode of every picture of the file's first video stream.
std::vector<QImage> ffmpegPictures(const fs::path& file) {
  std::vector<QImage> pictures;
  qt::fixture::decodeToBgra(file.string(), [&](const uint8_t* pixels, int width, int height, int rowBytes) {
    pictures.push_back(QImage(pixels, width, height, rowBytes, QImage::Format_RGB32).copy());
  });
  return pictures;
}

// The strength of a tone of `hertz` in samples [from, to) of mono 16-bit sound (Goertzel).
double toneStrength(const std::vector<int16_t>& samples, int rate, size_t from, size_t to, double hertz) {
  const double step = 2 * std::cos(2 * M_PI * hertz / rate);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < std::min(to, samples.size()); ++i) {
    const double s0 = samples[i] + step * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - step * s1 * s2;
}

// The movie's sound from its start, as the audio sink takes it on a fake clock, as one channel.
struct HeardSound {
  std::vector<int16_t> samples;
  int rate = 0;
};

HeardSound playSound(const fs::path& file, double seconds) {
  const fs::path sink = testmain::scratch("edited_sound.wav");
  fs::remove(sink);
  setenv("AUDIO_SINK_FILE", sink.c_str(), 1);
  core::FakeClock clock;
  core::Clock* previous = core::setClock(&clock);
  {
    auto movie = qt::Movie::openFile(file.string());
    EXPECT_TRUE(movie);
    if (movie) {
      movie->setActive(true);
      movie->setRate(qt::kFixed1);
      for (int tick = 1; tick <= int(seconds * 60); ++tick) {
        clock.advance(std::chrono::milliseconds(tick * 1000 / 60 - (tick - 1) * 1000 / 60));
        movie->task();
      }
    }
  }
  audio::Mixer::instance().shutdown();
  core::setClock(previous);
  unsetenv("AUDIO_SINK_FILE");
  HeardSound heard;
  const auto wav = audio::readWavFile(sink);
  if (!wav || wav->format.bitsPerSample != 16) return heard;
  heard.rate = wav->format.sampleRate;
  const size_t channels = size_t(wav->format.channels);
  const size_t frames = wav->samples.size() / 2 / channels;
  heard.samples.resize(frames);
  for (size_t i = 0; i < frames; ++i) std::memcpy(&heard.samples[i], &wav->samples[i * channels * 2], 2);
  return heard;
}

class EditedMovie : public test::LiveSpriteFixture {
 protected:
  // One member's editor, as the authoring host makes it: the asset's editing actor.
  struct Editor {
    modlet::Asset* asset = nullptr;
    modlet::Actor* actor = nullptr;
    modlet::SpritePlayback* face = nullptr;
    qt::Movie* movie() const {
      void* movie = nullptr;
      face->ops->getMovie(face, &movie);
      return static_cast<qt::Movie*>(movie);
    }
    // Selects [start, start + length) in seconds.
    void select(double start, double length) const {
      const qt::TimeScale scale = movie()->timeScale();
      movie()->setSelection(qt::TimeValue(std::lround(start * scale)),
                            qt::TimeValue(std::lround(length * scale)));
    }
    modlet::Result save() const {
      const modlet::Result handed = asset->ops->setEditedMovie(asset, actor);
      return handed != modlet::kOk ? handed : asset->ops->saveEditedMovie(asset);
    }
  };

  Editor& editorOf(const fs::path& file, modlet::Asset* of = nullptr, host::MemberSite* at = nullptr) {
    of = of ? of : asset;
    link(file.string(), of, at);
    Editor& editor = editors_.emplace_back();
    editor.asset = of;
    EXPECT_EQ(modlet::kOk, of->ops->getEditingActor(of, &editor.actor));
    void* face = nullptr;
    if (editor.actor) editor.actor->ops->queryInterface(editor.actor, &kIidActorPlayback, &face);
    editor.face = static_cast<modlet::SpritePlayback*>(face);
    EXPECT_TRUE(editor.face && editor.movie());
    return editor;
  }
  // A property of the editor's sprite as text.
  std::string propertyOf(const Editor& editor, const char* name) {
    modlet::HostValue value{};
    const modlet::Result r = editor.actor->ops->getProp(editor.actor, host::symbolOfName(host, name), &value);
    std::string shown = r == modlet::kOk ? text(value) : "error " + test::code(r);
    host.values()->ops->releaseValue(host.values(), &value);
    return shown;
  }
  // A second member, for the movie pasted from.
  modlet::Asset* otherAsset() {
    other_ = newAsset();
    return other_;
  }

  void TearDown() override {
    for (Editor& editor : editors_) {
      if (editor.face) editor.face->ops->release(editor.face);
      if (editor.actor) editor.actor->ops->release(editor.actor);
    }
    editors_.clear();
    if (other_) other_->ops->release(other_);
    LiveSpriteFixture::TearDown();
  }

  host::MemberSite otherSite;

 private:
  std::list<Editor> editors_;
  modlet::Asset* other_ = nullptr;
};

constexpr qt::fixture::VideoSpec kTenSecondsH264{"libx264", 160, 120, 30, 300, 15360};
constexpr qt::fixture::SoundSpec kAac{"aac", 44100};

// A cut movie saved is as long as what is left of it, for FFmpeg as for us; the AAC track keeps
// its sample groups.
TEST_F(EditedMovie, ACutMovieSavedIsAsLongAsWhatIsLeft) {
  const fs::path file = movieFile("cut.mov", kTenSecondsH264, kAac);
  const int groups = boxesNamed(file, "sgpd") + boxesNamed(file, "sbgp");
  ASSERT_NEAR(ffmpegView(file).seconds, 10.0, 0.05);
  const Editor& editor = editorOf(file);
  editor.select(4, 2);
  ASSERT_EQ(modlet::kOk, editor.face->ops->cut(editor.face));
  ASSERT_EQ(modlet::kOk, editor.save());
  EXPECT_NEAR(ffmpegView(file).seconds, 8.0, 0.05);
  auto saved = qt::Movie::openFile(file.string());
  ASSERT_TRUE(saved);
  EXPECT_NEAR(double(saved->duration()) / saved->timeScale(), 8.0, 0.05);
  EXPECT_EQ(frameShown(*saved, 3.91), 117);
  EXPECT_EQ(frameShown(*saved, 4.11), 183);
  EXPECT_GT(groups, 0) << "FFmpeg wrote the AAC track's sample groups";
  EXPECT_EQ(boxesNamed(file, "sgpd") + boxesNamed(file, "sbgp"), groups) << "and the save kept them";
}

// Select all and cut leaves an empty movie that plays and saves as one; the scrap holds the whole
// movie, which pasted back gives the movie again.
TEST_F(EditedMovie, CuttingAllLeavesAnEmptyMovieAndTheScrapHoldsIt) {
  const fs::path file = movieFile("all.mov", kTenSecondsH264, kAac);
  const auto original = testmain::fileBytes(file.string());
  const Editor& editor = editorOf(file);
  qt::Movie& movie = *editor.movie();
  const qt::TimeValue whole = movie.duration();
  editor.select(0, double(whole) / movie.timeScale());
  ASSERT_EQ(modlet::kOk, editor.face->ops->cut(editor.face));
  EXPECT_EQ(movie.duration(), 0);
  EXPECT_EQ(qt::newMovieFromScrap(0)->duration(), whole);
  EXPECT_EQ("0", propertyOf(editor, "duration")) << "the sprite plays nothing";
  ASSERT_EQ(modlet::kOk, editor.save());
  const FfmpegView empty = ffmpegView(file);
  EXPECT_NEAR(empty.seconds, 0, 0.001);
  EXPECT_EQ(ffmpegPictures(file).size(), 0u) << "FFmpeg decodes no picture";
  auto saved = qt::Movie::openFile(file.string());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->duration(), 0);
  EXPECT_EQ(saved->trackCount(), 2);

  editor.select(0, 0);
  ASSERT_EQ(modlet::kOk, editor.face->ops->paste(editor.face));
  EXPECT_EQ(movie.duration(), whole);
  ASSERT_EQ(modlet::kOk, editor.save());
  EXPECT_NEAR(ffmpegView(file).seconds, 10.0, 0.05);
  saved = qt::Movie::openFile(file.string());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->duration(), whole);
  for (double seconds : {0.01, 5.01, 8.01})
    EXPECT_EQ(frameShown(*saved, seconds), int(seconds * 30)) << seconds;
}

// A second of an MJPEG 25 fps movie with 22 kHz mono PCM sound pasted into an H.264 30 fps movie
// with AAC sound: the pictures and the tone at the paste point are the pasted movie's, before and
// after saving; the media pasted go into the saved file, which FFmpeg reads whole.
TEST_F(EditedMovie, APieceOfAnotherMovieLandsWhereItIsPasted) {
  const fs::path into = movieFile("into.mov", {"libx264", 160, 120, 30, 120, 15360}, {"aac", 44100});
  const fs::path from =
      movieFile("from.mov", {"mjpeg", 160, 120, 25, 75, 25, 0, 0}, {"pcm_s16le", 22050, 0, 880});
  const std::vector<QImage> fromPictures = ffmpegPictures(from);
  ASSERT_GE(fromPictures.size(), 40u);
  const Editor& source = editorOf(from, otherAsset(), &otherSite);
  const Editor& editor = editorOf(into);
  source.select(0.5, 1);
  ASSERT_EQ(modlet::kOk, source.face->ops->copy(source.face));
  editor.select(2, 0);
  ASSERT_EQ(modlet::kOk, editor.face->ops->paste(editor.face));

  // The movie as edited, then saved and opened again.
  const auto check = [&](qt::Movie& movie) {
    EXPECT_NEAR(double(movie.duration()) / movie.timeScale(), 5.0, 0.03);
    EXPECT_EQ(frameShown(movie, 1.91), 57);
    EXPECT_EQ(frameShown(movie, 3.11), 63) << "the movie goes on after the piece";
    for (double into : {0.01, 0.49, 0.97}) {
      SCOPED_TRACE(into);
      const QImage& expected = fromPictures[size_t((0.5 + into) * 25)];
      EXPECT_GE(qt::testing::psnr(pictureShown(movie, 2 + into), expected), 40.0);
    }
  };
  check(*editor.movie());
  {
    testmain::FileSizeLimit full(fs::file_size(into) + 1000);  // the pasted media cannot be written
    EXPECT_EQ(modlet::Result(qt::kPermissionErr), editor.save());
  }
  check(*editor.movie());  // the pasted media are still read where they were
  ASSERT_EQ(modlet::kOk, editor.save());
  auto saved = qt::Movie::openFile(into.string());
  ASSERT_TRUE(saved);
  for (const auto& track : saved->description().tracks) EXPECT_EQ(track.dataFile, "") << "no reference";
  check(*saved);
  fs::remove(from);  // the saved movie holds all it shows
  saved = qt::Movie::openFile(into.string());
  ASSERT_TRUE(saved);
  check(*saved);
  const FfmpegView view = ffmpegView(into);
  EXPECT_NEAR(view.seconds, 5.0, 0.05);
  EXPECT_EQ(view.codecs, (std::vector<std::string>{"h264", "aac", "mjpeg", "pcm_s16le"}));

  const HeardSound heard = playSound(into, 5);
  ASSERT_GT(heard.rate, 0);
  // clang-format off
  const struct { double from, to, hertz, other; } parts[] = {
      {1.2, 1.8, 440, 880},  // before the piece
      {2.2, 2.8, 880, 440},  // the piece's own tone
      {3.2, 3.8, 440, 880},  // after it
  };
  // clang-format on
  for (const auto& part : parts) {
    SCOPED_TRACE(part.from);
    const size_t start = size_t(part.from * heard.rate), end = size_t(part.to * heard.rate);
    ASSERT_LE(end, heard.samples.size());
    EXPECT_GT(toneStrength(heard.samples, heard.rate, start, end, part.hertz),
              100 * toneStrength(heard.samples, heard.rate, start, end, part.other));
  }
}

// A paste the movie refuses reaches the host as the movie's code: a piece of a movie whose packets
// libavformat gives, which cannot join a movie file.
TEST_F(EditedMovie, ARefusedPasteAnswersTheMoviesCode) {
  const fs::path into = movieFile("refusing.mov", {"libx264", 160, 120, 30, 60, 15360}, {nullptr});
  const Editor& source = editorOf(test::testMovie("clip.avi"), otherAsset(), &otherSite);
  const Editor& editor = editorOf(into);
  source.select(0, 1);
  ASSERT_EQ(modlet::kOk, source.face->ops->copy(source.face));
  const qt::TimeValue before = editor.movie()->duration();
  EXPECT_EQ(modlet::Result(qt::kInvalidMovie), editor.face->ops->paste(editor.face));
  EXPECT_EQ(editor.movie()->duration(), before);
}

}  // namespace

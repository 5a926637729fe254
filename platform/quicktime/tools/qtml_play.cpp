// qtml_play MOVIE --ticks N --out frame.png: opens a movie (a file, or a URL such as http://...),
// plays it at normal speed for N ticks (1/60 s) of a fake clock, and writes the frame shown at the end.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "core/clock.h"
#include "quicktime/data_reference.h"
#include "quicktime/frame_decoder.h"
#include "quicktime/memory.h"
#include "quicktime/movie_controller.h"

using qt::Movie, qt::MovieController, qt::PixelTarget, qt::kActionPrerollAndPlay, qt::kFixed1,
    qt::moviesError;

namespace {

int usage() {
  std::fprintf(stderr, "usage: qtml_play MOVIE --ticks N --out frame.png\n");
  return 2;
}

std::unique_ptr<Movie> openMovie(const std::string& name) {
  if (name.find("://") == std::string::npos) return Movie::openFile(name);
  qt::Handle url = qt::newHandle(long(name.size() + 1));
  if (!url) return nullptr;
  std::memcpy(*url, name.c_str(), name.size() + 1);
  std::unique_ptr<Movie> movie;
  qt::newMovieFromDataRef(&movie, 0, url, qt::kUrlDataRefType);
  qt::disposeHandle(url);
  return movie;
}

// The box the frame is drawn in: the movie's own, unless it declares more pixels than its pictures
// hold (a box of 32767 x 32767 around 160 x 120 pictures); then the box of that shape holding as many
// pixels as its largest picture, so memory follows what the file holds.
qt::Rect boxToDraw(Movie& movie, const std::string& name) {
  qt::Rect box = movie.box();
  box = movedRect(box, -box.left, -box.top);
  long long held = 0;
  for (int n = 1; n <= movie.trackCount(); ++n) {
    qt::Track& track = *movie.track(n);
    if (!track.enabled() || (track.mediaType() != qt::kVideoMedia && track.mediaType() != qt::kMpegMedia))
      continue;
    const auto [width, height] = qt::FrameDecoder::largestPictureSize(movie, track);
    held = std::max(held, (long long)width * height);
  }
  const long long declared = (long long)rectWidth(box) * rectHeight(box);
  if (held == 0 || declared <= held) return box;
  const double scale = std::sqrt(double(held) / double(declared));
  const qt::Rect heldBox{0, 0, int16_t(std::max(1.0, rectHeight(box) * scale)),
                         int16_t(std::max(1.0, rectWidth(box) * scale))};
  std::fprintf(stderr, "qtml_play: %s declares a box of %dx%d; drawn at %dx%d, the size of its pictures\n",
               name.c_str(), rectWidth(box), rectHeight(box), rectWidth(heldBox), rectHeight(heldBox));
  return heldBox;
}

}  // namespace

int main(int argc, char** argv) {
  std::string moviePath, outPath;
  long ticks = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--ticks" && i + 1 < argc)
      ticks = std::strtol(argv[++i], nullptr, 10);
    else if (arg == "--out" && i + 1 < argc)
      outPath = argv[++i];
    else if (moviePath.empty() && !arg.starts_with("--"))
      moviePath = arg;
    else
      return usage();
  }
  if (moviePath.empty() || outPath.empty() || ticks < 0) return usage();

  core::FakeClock clock;
  core::setClock(&clock);
  auto movie = openMovie(moviePath);
  if (!movie) {
    std::fprintf(stderr, "qtml_play: cannot open %s (error %d)\n", moviePath.c_str(), moviesError());
    return 1;
  }
  qt::Rect box = movie->box();
  if (emptyRect(&box)) {
    std::fprintf(stderr, "qtml_play: %s has no picture\n", moviePath.c_str());
    return 1;
  }
  box = boxToDraw(*movie, moviePath);
  std::vector<uint8_t> pixels(size_t(rectWidth(box)) * rectHeight(box) * 4);
  MovieController controller(*movie, box);
  controller.setVisible(false);
  // A hidden bar keeps its place below the movie: bounds that hold both give the movie its size.
  controller.setBounds(qt::Rect{box.top, box.left, int16_t(box.bottom + controller.barHeight()), box.right});
  controller.setPort(PixelTarget{pixels.data(), rectWidth(box) * 4, rectWidth(box), rectHeight(box), 32});
  controller.activate(true);
  controller.doAction(kActionPrerollAndPlay, reinterpret_cast<void*>(intptr_t(kFixed1)));
  int64_t elapsedMs = 0;
  for (long tick = 1; tick <= ticks; ++tick) {
    int64_t due = tick * 1000 / 60;
    clock.advance(std::chrono::milliseconds(due - elapsedMs));
    elapsedMs = due;
    audio::Mixer::instance().waitUntilMixed();  // the sound queued ahead is taken as the clock goes
    controller.idle();
  }
  // The frame shown at the end, alone: a time without a picture (an empty edit) shows nothing, as
  // the pixels were before the first picture, not the last picture drawn.
  std::fill(pixels.begin(), pixels.end(), 0);
  controller.draw();
  QImage frame(pixels.data(), rectWidth(box), rectHeight(box), rectWidth(box) * 4, QImage::Format_RGB32);
  if (!frame.save(QString::fromStdString(outPath), "PNG")) {
    std::fprintf(stderr, "qtml_play: cannot write %s\n", outPath.c_str());
    return 1;
  }
  core::setClock(nullptr);
  return 0;
}

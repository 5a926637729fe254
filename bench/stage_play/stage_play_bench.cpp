// stage_play_bench: `modlet_host play --direct` against offscreen `play` of the same movie at 720p
// and 1080p. Each mode's cost per frame is the processor time of a long play less that of a
// one-frame play (loading the library and opening the movie), best of three.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "av_fixture_writer.h"

extern char** environ;

namespace {

constexpr int kFrames = 150;  // five seconds at 30 frames a second
constexpr int kRuns = 3;
constexpr double kGoal = 1.15;

struct Size {
  const char* name;
  int width, height;
};
constexpr Size kSizes[] = {{"720p", 1280, 720}, {"1080p", 1920, 1080}};

// Processor seconds (user + system) of one modlet_host play, as /usr/bin/time reports them for the
// program alone; exits the bench when it fails.
double playSeconds(const std::string& movie, bool direct, int frames, const std::string& scratch) {
  const std::string report = scratch + "/time.txt";
  const std::vector<std::string> all = {"/usr/bin/time", "-f",
                                        "%U %S",         "-o",
                                        report,          MODLET_HOST,
                                        CINEBOX_LIBRARY, "play",
                                        movie,           direct ? "--direct" : "--offscreen",
                                        "--frames",      std::to_string(frames),
                                        "--png-every",   "0",
                                        "--out",         scratch + "/out"};
  std::vector<char*> argv;
  for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  double user = 0, system = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      !(std::ifstream(report) >> user >> system)) {
    std::fprintf(stderr, "stage_play_bench: play of %s failed (is the Debian package time installed?)\n",
                 movie.c_str());
    std::exit(1);
  }
  return user + system;
}

// Milliseconds of processor time per frame played in a mode, best of the runs.
double msPerFrame(const std::string& movie, bool direct, const std::string& scratch) {
  double best = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    const double whole = playSeconds(movie, direct, kFrames, scratch);
    const double start = playSeconds(movie, direct, 1, scratch);
    best = std::min(best, (whole - start) * 1000 / (kFrames - 1));
  }
  return best;
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);  // the encoder's statistics
  const char* tmp = std::getenv("TMPDIR");
  std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/stage_play_bench.XXXXXX";
  if (!mkdtemp(scratch.data())) return 1;
  bool met = true;
  std::printf("%-6s %16s %16s %7s %6s\n", "movie", "offscreen ms/fr", "direct ms/fr", "ratio", "goal");
  for (const Size& size : kSizes) {
    const std::string movie = scratch + "/" + size.name + ".mp4";
    if (!qt::fixture::writeAvMovie(movie, "mp4", {"libx264", size.width, size.height, 30, kFrames, 15360},
                                   {nullptr}))
      return 1;
    const double offscreen = msPerFrame(movie, false, scratch);
    const double direct = msPerFrame(movie, true, scratch);
    const double ratio = direct / offscreen;
    met &= ratio <= kGoal;
    std::printf("%-6s %16.2f %16.2f %7.2f %6.2f%s\n", size.name, offscreen, direct, ratio, kGoal,
                ratio <= kGoal ? "" : "  MISSED");
    std::fflush(stdout);
  }
  std::filesystem::remove_all(scratch);
  return met ? 0 : 3;
}

// long_movies_bench: what long movies cost to open, show and play, beside FFmpeg decoding the same
// file. Each run is a child process; its processor time (user + system) and peak resident memory
// come from wait4.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// One child's figures, as wait4 reports them.
struct Cost {
  double seconds = 0;  // processor time
  long peakMb = 0;
};

// Runs `args` (its output to /dev/null unless `keepOutput`); exits the bench when it fails.
Cost run(const std::vector<std::string>& args, bool keepOutput = false) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only descriptor 1 goes to /dev/null; stderr stays, so a failing child's messages still show.
  if (!keepOutput) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = 0;
  rusage usage{};
  // posix_spawnp searches PATH, so "ffmpeg" and "python3" resolve; ran holds only when the spawn,
  // the wait and a zero exit status all succeed.
  const bool ran = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                   wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!ran) {
    std::fprintf(stderr, "long_movies_bench: %s failed\n", args[0].c_str());
    std::exit(1);
  }
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  // On Linux ru_maxrss is in kilobytes, and the division truncates: 52000 KB gives 50 MB.
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss / 1024};
}

void print(const std::string& what, const Cost& ours, const Cost& peer) {
  std::printf("%-44s %8.2f s %6ld MB   ffmpeg %8.2f s %6ld MB   time x%.2f\n", what.c_str(), ours.seconds,
              ours.peakMb, peer.seconds, peer.peakMb, peer.seconds > 0 ? ours.seconds / peer.seconds : 0);
}

std::vector<std::string> ffmpeg(std::vector<std::string> args) {
  // The options go before the caller's, so -y lets each run overwrite the previous output.
  args.insert(args.begin(), {"ffmpeg", "-nostdin", "-loglevel", "fatal", "-y"});
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
  const char* tmp = std::getenv("TMPDIR");
  std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/long_movies_bench.XXXXXX";
  // A non-positive minute count, including a non-numeric argument that atoi reads as 0, ends the
  // program with status 1.
  if (!mkdtemp(scratch.data()) || minutes <= 0) return 1;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Every child inherits these through environ.
  setenv("AUDIO_SINK_FILE", (scratch + "/sound.wav").c_str(), 1);

  const std::string base = scratch + "/base.mov";
  // A 10-second 64 x 48 movie at 10 frames a second with a sine tone, copied for each edit count.
  run(ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=10", "-f", "lavfi", "-i",
              "sine=frequency=440:sample_rate=44100:duration=10", "-c:v", "libx264", "-pix_fmt", "yuv420p",
              "-c:a", "aac", base}));
  for (const char* count : {"250000", "1000000"}) {
    const std::string movie = scratch + "/edits-" + count + ".mov";
    std::filesystem::copy_file(base, movie, std::filesystem::copy_options::overwrite_existing);
    // The script runs once for each track handler, video and sound.
    for (const char* handler : {"vide", "soun"})
      run({"python3", MOVIE_ATOMS, "cycle-edits", movie, handler, count, "4"});
    // FFmpeg reads the edit list as it decodes: its first second costs what its first picture does.
    const Cost decodeSecond = run(ffmpeg({"-i", movie, "-t", "1", "-f", "null", "-"}));
    print(std::string(count) + " edits: first picture (qtml_play)",
          run({QTML_PLAY, movie, "--ticks", "0", "--out", scratch + "/first.png"}), decodeSecond);
    print(std::string(count) + " edits: a second of play (qtml_play)",
          run({QTML_PLAY, movie, "--ticks", "60", "--out", scratch + "/second.png"}), decodeSecond);
    print(std::string(count) + " edits: a second of play (the host)",
          run({MODLET_HOST, CINEBOX_LIBRARY, "play", movie, "--frames", "30", "--png-every", "0", "--out",
               scratch + "/out"}),
          decodeSecond);
  }

  const std::string longMovie = scratch + "/long.mov";
  // 10 minutes give the string "600".
  const std::string seconds = std::to_string(minutes * 60);
  // One frame a second, with the mono tone panned into both stereo channels.
  run(ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=32x24:r=1:d=" + seconds, "-f", "lavfi", "-i",
              "sine=frequency=440:sample_rate=44100:duration=" + seconds, "-af", "pan=stereo|c0=c0|c1=c0",
              "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", longMovie}));
  print(std::to_string(minutes) + " min of AAC: headless play (the host)",
        run({MODLET_HOST, CINEBOX_LIBRARY, "play", longMovie, "--fps", "10", "--png-every", "0", "--out",
             scratch + "/out"}),
        run(ffmpeg({"-i", longMovie, "-f", "null", "-"})));
  std::filesystem::remove_all(scratch);
  return 0;
}

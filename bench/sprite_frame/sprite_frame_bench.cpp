// One score frame with four 320 x 240 sprites of a png movie, two drawn offscreen and two direct
// to the stage, on a 640 x 480 stage: events, both drawing passes and the change reports.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "host/modlet_host.h"
#include "host/modlet_loader.h"
#include "host/score_member.h"
#include "host/score_runner.h"

namespace {

void BM_SpriteFrame(benchmark::State& state) {
  host::ModletHost modletHost;
  std::string error;
  std::unique_ptr<host::ModletLibrary> library = host::ModletLibrary::open(CINEBOX_LIBRARY, &error);
  if (!library) {
    state.SkipWithError(("cannot load the plug-in: " + error).c_str());
    return;
  }
  modletHost.setLibrary(library.get());
  {
    host::ScoreMember offscreen(modletHost, *library, SAMPLE_MOVIE),
        direct(modletHost, *library, SAMPLE_MOVIE);
    if (!offscreen.valid() || !direct.valid()) {
      state.SkipWithError("cannot open " SAMPLE_MOVIE);
      return;
    }
    direct.setInteger("directToStage", 1);
    // Looping keeps every frame a playing one, however many the benchmark runs.
    for (host::ScoreMember* member : {&offscreen, &direct}) member->setInteger("loop", 1);
    host::SpriteStage stage(640, 480);
    host::ScoreClock clock(true);
    const host::ScoreFile noLines;
    std::ostringstream transcript;
    host::ScoreRunner runner(modletHost, stage, clock, noLines, 30, transcript);
    const modlet::HostRect quarters[4] = {
        {0, 0, 240, 320}, {0, 320, 240, 640}, {240, 0, 480, 320}, {240, 320, 480, 640}};
    for (int i = 0; i < 4; ++i) {
      host::ScoreMember& member = i % 2 ? direct : offscreen;
      runner.addSprite(i + 1, member.newActor(), quarters[i]);
    }
    int frame = 0;
    for (auto _ : state) runner.runFrame(frame++);
    state.SetItemsProcessed(frame);
    state.counters["frames_per_second"] = benchmark::Counter(frame, benchmark::Counter::kIsRate);
    runner.finish(frame);
  }
  library->unload();
}
// The movie's ten seconds at 30 frames per second, each frame a new picture.
BENCHMARK(BM_SpriteFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

}  // namespace

BENCHMARK_MAIN();

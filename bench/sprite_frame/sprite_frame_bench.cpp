// One score frame with four 320 x 240 sprites of a png movie, two drawn offscreen and two direct
// to the stage, on a 640 x 480 stage: events, both drawing passes and the change reports. A
// second benchmark times a panorama sprite turned by a drag on every frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "host/modlet_host.h"
#include "host/modlet_loader.h"
#include "host/score_member.h"
#include "host/score_runner.h"

namespace {

// The plug-in loaded into a host for one benchmark run, unloaded at its end.
class LoadedPlugin {
 public:
  explicit LoadedPlugin(benchmark::State& state) {
    std::string error;
    library_ = host::ModletLibrary::open(CINEBOX_LIBRARY, &error);
    if (!library_) {
      state.SkipWithError(("cannot load the plug-in: " + error).c_str());
      return;
    }
    host_.setLibrary(library_.get());
  }
  ~LoadedPlugin() {
    if (library_) library_->unload();
  }
  bool loaded() const { return library_ != nullptr; }
  host::ModletHost& host() { return host_; }
  host::ModletLibrary& library() { return *library_; }

 private:
  host::ModletHost host_;
  std::unique_ptr<host::ModletLibrary> library_;
};

void BM_SpriteFrame(benchmark::State& state) {
  LoadedPlugin plugin(state);
  if (!plugin.loaded()) return;
  host::ModletHost& modletHost = plugin.host();
  host::ModletLibrary* library = &plugin.library();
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
}
// The movie's ten seconds at 30 frames per second, each frame a new picture.
BENCHMARK(BM_SpriteFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

// A 320 x 240 panorama sprite drawn offscreen on a 640 x 480 stage, its view turned a little by a
// drag on every frame, so that each frame crops a new picture out of the strip.
void BM_PanoramaSpriteFrame(benchmark::State& state) {
  LoadedPlugin plugin(state);
  if (!plugin.loaded()) return;
  host::ScoreMember pano(plugin.host(), plugin.library(), PANORAMA_MOVIE);
  if (!pano.valid()) {
    state.SkipWithError("cannot open " PANORAMA_MOVIE);
    return;
  }
  host::SpriteStage stage(640, 480);
  host::ScoreClock clock(true);
  const host::ScoreFile noLines;
  std::ostringstream transcript;
  host::ScoreRunner runner(plugin.host(), stage, clock, noLines, 30, transcript);
  runner.addSprite(1, pano.newActor(), {0, 0, 240, 320});
  runner.sendMouse({modlet::kSpriteEventMouseDown, 40, 100, std::nullopt});
  int frame = 0;
  for (auto _ : state) {
    // Back and forth across the sprite: the drag never runs out of room.
    const int h = 100 + (frame % 200 < 100 ? frame % 100 : 100 - frame % 100);
    runner.sendMouse({modlet::kSpriteEventIdle, 40, h, std::nullopt});
    runner.runFrame(frame++);
    transcript.str({});
  }
  state.SetItemsProcessed(frame);
  state.counters["frames_per_second"] = benchmark::Counter(frame, benchmark::Counter::kIsRate);
  runner.finish(frame);
}
BENCHMARK(BM_PanoramaSpriteFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

}  // namespace

BENCHMARK_MAIN();

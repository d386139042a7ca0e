// Whole frames of the game in the window: a world step plus the drawn frame (finished on the
// GL side), at 540 x 960 offscreen, with the median and 99th percentile of a timed run, the
// main thread's and the whole process's CPU time a frame (the software rasteriser's threads
// included) and the draw calls. BM_ClearAndSwap, a frame that only clears and swaps the same
// window, is the floor the others are read against.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/app_options.h"
#include "pieces/match.h"
#include "support/test_board.h"

namespace {

constexpr int kFrames = 600;

fe::App* window() {
  static std::unique_ptr<fe::App> a = [] {
    auto p = std::make_unique<fe::App>(fe::hiddenWindowOptions());
    std::string err;
    if (!p->open(err)) {
      std::fprintf(stderr, "%s\n", err.c_str());
      return std::unique_ptr<fe::App>();
    }
    return p;
  }();
  return a.get();
}

// Every match colour 0, turns alternating like a chequerboard: one group over the whole board.
mf::LevelFile burnableBoard(int rows) {
  std::vector<std::string> lines;
  for (int r = 0; r < rows; ++r) {
    std::string row;
    for (int c = 0; c < 8; ++c) row += std::string(c ? " " : "") + ((r + c) % 2 ? "0v" : "0h");
    lines.push_back(row);
  }
  mf::LevelFile l = mf::test::makeLevel(lines, 1000, 3, {{0, 100000}});
  l.otoControl = false;
  return l;
}

double cpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// One frame as the window runs it: input, step, draw, and the GL work finished. The step's
// own share goes to `stepMs`.
void frame(fe::App& app, mf::test::TestBoard& g, std::vector<double>& stepMs) {
  auto t0 = std::chrono::steady_clock::now();
  g.frames(1);
  stepMs.push_back(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  app.drawFrame(g.world());
  app.platform()->gl().glFinish();
  app.platform()->swap();
}

// Times each iteration and reports the median and 99th percentile in milliseconds, and the CPU
// time a frame of the main thread and of the whole process (medians).
struct Tail {
  std::vector<double> ms, stepMs, mainCpu, processCpu;
  std::chrono::steady_clock::time_point t0;
  double main0 = 0, process0 = 0;
  void begin() {
    t0 = std::chrono::steady_clock::now();
    main0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    process0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
  }
  void end() {
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    mainCpu.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - main0);
    processCpu.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0);
  }
  void report(benchmark::State& state) {
    if (ms.empty()) return;
    auto q = [](std::vector<double>& v, double p) {
      std::sort(v.begin(), v.end());
      return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
    };
    state.counters["median_ms"] = q(ms, 0.5);
    state.counters["p99_ms"] = q(ms, 0.99);
    state.counters["max_ms"] = ms.back();
    state.counters["main_cpu_ms"] = q(mainCpu, 0.5);
    state.counters["process_cpu_ms"] = q(processCpu, 0.5);
    if (stepMs.empty()) return;
    state.counters["step_median_ms"] = q(stepMs, 0.5);
    state.counters["step_p99_ms"] = q(stepMs, 0.99);
  }
};

// The floor: the same window cleared to one colour and swapped, the GL work finished.
void BM_ClearAndSwap(benchmark::State& state) {
  fe::App* app = window();
  if (!app) {
    state.SkipWithError("no window");
    return;
  }
  fe::Gl& gl = app->platform()->gl();
  Tail tail;
  for (auto _ : state) {
    tail.begin();
    gl.glClearColor(0.1f, 0.1f, 0.12f, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glFinish();
    app->platform()->swap();
    tail.end();
  }
  tail.report(state);
}
BENCHMARK(BM_ClearAndSwap)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// A level scene settled and left alone: scene 2 is the first level with its first-turn hand
// up, scene 8 the 8 x 10 board of level 7 with nothing moving. The second argument 0 draws
// every frame; 1 shows the frames as the window loop does, where a frame whose picture equals
// the one before is not drawn again (`drawn` is the share of frames that were).
void BM_IdleBoardFrame(benchmark::State& state) {
  fe::App* app = window();
  if (!app) {
    state.SkipWithError("no window");
    return;
  }
  const bool shown = state.range(1) != 0;
  mf::test::TestBoard g(mf::test::shippedLevels(), mf::test::shippedTable());
  g.start(static_cast<int>(state.range(0)));
  g.frames(60);
  Tail tail;
  int drawn = 0, draws = 0;
  for (auto _ : state) {
    tail.begin();
    if (shown) {
      g.frames(1);
      if (app->present(g.world())) {
        ++drawn;
        draws = app->renderer()->stats().drawCalls;
      }
      app->platform()->gl().glFinish();
    } else {
      frame(*app, g, tail.stepMs);
      ++drawn;
      draws = app->renderer()->stats().drawCalls;
    }
    tail.end();
  }
  tail.report(state);
  state.counters["meshes"] = app->renderer()->stats().meshes;
  state.counters["draw_calls"] = draws;
  state.counters["drawn"] = static_cast<double>(drawn) / kFrames;
}
BENCHMARK(BM_IdleBoardFrame)
    ->Args({2, 0})
    ->Args({8, 0})
    ->Args({2, 1})
    ->Args({8, 1})
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond);

// Frames while a chain burns through an 8-row board: fire particles, falling and refills.
void BM_ChainFrame(benchmark::State& state) {
  fe::App* app = window();
  if (!app) {
    state.SkipWithError("no window");
    return;
  }
  const mf::LevelFile file = burnableBoard(8);
  std::unique_ptr<mf::test::TestBoard> g;
  auto light = [&] {
    g.reset();
    g = std::make_unique<mf::test::TestBoard>(file);
    g->start();
    g->frames(3);
    mf::Match* first = g->activeAt(0);
    first->startRoutine(first->BurnMatch(first->endingDirection));
  };
  light();
  Tail tail;
  int particles = 0, draws = 0;
  for (auto _ : state) {
    if (mf::GridController::instance->activeBurnedCount <= 0) {
      state.PauseTiming();
      light();
      state.ResumeTiming();
    }
    tail.begin();
    frame(*app, *g, tail.stepMs);
    tail.end();
    particles = std::max(particles, app->renderer()->stats().particles);
    draws = std::max(draws, app->renderer()->stats().drawCalls);
  }
  tail.report(state);
  state.counters["peak_particles"] = particles;
  state.counters["peak_draw_calls"] = draws;
}
BENCHMARK(BM_ChainFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Drawn offscreen unless a driver is asked for: the numbers are the CPU's.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

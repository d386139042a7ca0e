// The soak: random play through the scenario runner, the rest check at every settled stop.
#include "sim/soak.h"

#include <algorithm>
#include <random>

#include "board/grid_controller.h"
#include "board/level_file.h"
#include "scenes/game.h"
#include "sim/rest_check.h"
#include "sim/runner.h"

namespace mf::sim {

namespace {

constexpr int kSettleFrames = 6000;  // the wait for rest at the end of a game
constexpr int kPauseSettle = 600;    // a mid-game wait for rest

// The inputs of one game: a seeded mix of taps, held presses released later, interface clicks,
// short and long pauses and waits for rest. Cells stay below `cells`, the smallest board of
// the build, since clicks may move play to another level.
std::vector<Step> randomSteps(std::mt19937_64& rng, std::int64_t actions, int cells) {
  const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::vector<std::string>& buttons = clickNames();
  std::vector<Step> steps;
  for (std::int64_t i = 0; i < actions; ++i) {
    Step st;
    const int roll = below(100);
    if (roll < 45) {
      st.kind = Step::Kind::Tap;
      st.cell = below(cells);
    } else if (roll < 58) {
      st.kind = Step::Kind::Press;
      st.cell = below(cells);
      steps.push_back(st);
      st = Step{};
      st.kind = Step::Kind::Frames;
      st.count = below(40);
      steps.push_back(st);
      st = Step{};
      st.kind = Step::Kind::Release;
    } else if (roll < 66) {
      st.kind = Step::Kind::Click;
      st.name = buttons[static_cast<std::size_t>(below(static_cast<int>(buttons.size())))];
    } else if (roll < 92) {
      st.kind = Step::Kind::Frames;
      // Mostly short gaps, now and then one long enough for the idle hint.
      st.count = below(10) == 0 ? 200 + below(1000) : below(40);
    } else {
      st.kind = Step::Kind::Until;
      st.count = kPauseSettle;
    }
    steps.push_back(st);
  }
  Step last;
  last.kind = Step::Kind::Until;
  last.count = kSettleFrames;
  steps.push_back(last);
  return steps;
}

}  // namespace

Expected<SoakReport> runSoak(const SoakOptions& options, std::ostream& progress) {
  const std::filesystem::path list =
      options.levels ? std::filesystem::absolute(*options.levels) : defaultBuildList();
  Expected<BuildList> build = loadBuildList(list);
  if (!build) return build.error();
  int cells = kMaxBoardRows * kBoardColumns;
  for (const LevelFile& l : build.value().files) cells = std::min(cells, l.rows * kBoardColumns);

  SoakReport report;
  const int scenes = static_cast<int>(build.value().files.size());
  for (int scene = 2; scene < scenes + 2; ++scene) {
    const std::size_t findingsBefore = report.findings.size();
    for (std::int64_t game = 0; game < options.games; ++game) {
      const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(scene - 2) * 1000003u +
                                 static_cast<std::uint64_t>(game);
      std::mt19937_64 rng(seed);
      Scenario s;
      s.file = "soak scene " + std::to_string(scene) + " game " + std::to_string(game + 1) +
               " (seed " + std::to_string(seed) + ")";
      s.seed = static_cast<std::uint32_t>(seed);
      s.levels = list.string();
      s.start = scene;
      s.steps = randomSteps(rng, options.actions, cells);
      for (std::size_t i = 0; i < s.steps.size(); ++i) s.steps[i].path = jsonread::item("steps", i);

      std::int64_t frames = 0;
      bool restAtEnd = false;
      bool problemSeen = false;
      const Step* lastStep = &s.steps.back();
      auto observe = [&](const Step& st, Game& g, std::int64_t frame) {
        frames = frame;
        if (st.kind != Step::Kind::Until) return;
        const bool atRest = g.settled();
        if (&st == lastStep) restAtEnd = atRest;
        const GridController* gc = GridController::instance.get();
        if (!atRest || !gc) return;
        ++report.rests;
        // The colour choice found no colour for a new match: always a fault of the data.
        const auto& log = g.world().logLines();
        if (std::find(log.begin(), log.end(), "  !!!!!! PROBLEM") != log.end() && !problemSeen) {
          problemSeen = true;
          report.findings.push_back(s.file + " frame " + std::to_string(frame) +
                                    ": the colour choice logged \"  !!!!!! PROBLEM\"");
        }
        for (const std::string& f : restFaults(*gc))
          report.findings.push_back(s.file + " frame " + std::to_string(frame) + ": " + f);
      };
      Expected<Json> ran = runParsed(s, observe);
      if (!ran) return ran.error();
      ++report.games;
      report.frames += frames;
      if (!restAtEnd) ++report.unsettled;
    }
    progress << "soak: scene " << scene << ": " << options.games << " games, "
             << report.findings.size() - findingsBefore << " findings\n";
  }
  return report;
}

}  // namespace mf::sim

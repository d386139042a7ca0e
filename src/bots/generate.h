// The level generator: candidate boards that start calm but offer moves, goals, and the move
// count that brings a persona's win rate to a target, each kept only when its rating lands
// inside the target band.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/level_file.h"
#include "bots/rating.h"

namespace mf::bots {

struct LevelRecipe {
  int rows = 8;
  int colours = 4;
  std::vector<int> goals{10};  // goal counts; each goal takes a colour of its own
  double target = 0.5;         // win rate of the persona
  // A level file whose board and content stay as they are (teaching levels): only its move
  // count is chosen.
  std::optional<nlohmann::ordered_json> keep;
};

struct GenerateOptions {
  Persona persona = Persona::Random;
  double band = 0.05;  // kept when the measured win rate is within target +- band
  int probeGames = 200;
  int games = 400;  // games of the rating a kept level is written with
  int maxMoves = 45;
  int candidates = 6;  // boards tried before giving up on a recipe
  std::uint32_t seed = 1;
  int workers = 0;
};

struct Generated {
  nlohmann::ordered_json file;  // the level file's content
  LevelFile level;
  Rating rating;
  bool inBand = false;  // false: the closest candidate, outside the band
};

// Messages while it works ("candidate 2: 24 moves, 61 % (target 60 %)").
using Note = std::function<void(const std::string&)>;

// A random board of the size and colours with no group ready to burn, at least five single
// turns that burn, at least three cells that pass the move test, and every colour shown;
// empty when the draws kept failing.
std::vector<LevelCell> drawBoard(int rows, int colours, eng::Random& rng);

// A level for the recipe: the first candidate inside the band, else the closest one (nothing
// when no candidate could be made). `index` is the level's position in its list (it seeds
// the games, as the rating does).
std::optional<Generated> generateLevel(const LevelRecipe& recipe, const GenerateOptions& opt,
                                       const std::string& name, int index, const Note& note = {});

// A designed level list: every level's recipe and target, in list order.
struct PlanEntry {
  std::string name;  // "007.json"
  LevelRecipe recipe;
};
struct Plan {
  std::vector<PlanEntry> levels;
};

// {"levels": [{"name": "001.json", "keep": true, "target": 0.95},
//             {"name": "003.json", "rows": 8, "colours": 4, "goals": [10], "target": 0.9}]}
// A kept level is read from `levelsDir`.
Expected<Plan> loadPlan(const std::string& file, const std::string& levelsDir);

// Generates every level of the plan into `dir` with the build list, the level table, the
// targets (targets.json), the ratings the levels were kept with (ratings.jsonl) and the star
// thresholds set from those ratings (stars.json, see bots/stars.h). False
// when a level stayed outside its band (it is written all the same, closest first).
bool generateSet(const Plan& plan, const GenerateOptions& opt, const std::string& dir,
                 const Note& note = {});

// A level file as text: one board row of cells a line, so that the file reads like its board.
std::string levelText(const nlohmann::ordered_json& level);

}  // namespace mf::bots

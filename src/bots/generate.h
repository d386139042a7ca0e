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
  // The automatic burn scan (the level file's `otoControl`). Off, only turns and the
  // spreading of a burn set matches burning: no cascade from the refill does the work, and a
  // board never burns by itself after a tap. Unset: the file's own value (true when absent).
  std::optional<bool> otoControl;
  // A teaching level: its budget is held only to the strong player's fair share, not to
  // greedy's (a first level may well be won in one tap).
  bool teaching = false;
  // A level file whose board and content stay as they are (teaching levels): only its move
  // count (and `otoControl`, when the recipe sets it) is chosen.
  std::optional<nlohmann::ordered_json> keep;
};

struct GenerateOptions {
  Persona persona = Persona::Random;  // whose win rate the targets are written for
  // The strong player whose moves-used distribution sets the move budget: the level gives
  // at least the moves in which it wins `fairRate` of its games, so that every level is fair
  // for a strong player.
  Persona strong = Persona::Greedy;
  double fairRate = 0.97;
  double band = 0.05;  // kept when the measured win rate is within target +- band
  int probeGames = 200;
  int games = 400;  // games of the rating a kept level is written with
  int maxMoves = 45;
  int candidates = 6;  // boards tried before giving up on a recipe
  std::uint32_t seed = 1;
  int workers = 0;  // threads; the files do not depend on it
};

// The budget rules a candidate is held to, from the probes' moves-used distributions.
struct Budget {
  int moves = 0;      // the budget chosen
  int forTarget = 0;  // fewest moves at which the persona wins its target share
  int fair = 0;       // fewest moves at which the strong player wins `fairRate`
  int most = 0;       // most moves at which greedy's median game still uses 40 % of them
  double quick = 0;   // share of greedy's games won within 2 moves
};

struct Generated {
  nlohmann::ordered_json file;  // the level file's content
  LevelFile level;
  Rating rating;
  Budget budget;
  std::string budgetFault;  // the budget rule the level breaks, or empty
  bool inBand = false;      // false: the closest candidate, outside the band or the rules
};

// Messages while it works ("candidate 2: 24 moves, 61 % (target 60 %)").
using Note = std::function<void(const std::string&)>;

// A random board of the size and colours with no group ready to burn, at least five single
// turns that burn, at least three cells that pass the move test, and every colour shown;
// empty when the draws kept failing.
std::vector<LevelCell> drawBoard(int rows, int colours, eng::Random& rng);

// A level for the recipe: the first candidate inside the band whose budget keeps the rules
// (fair for the strong player, greedy's median game using at least 40 % of the moves, greedy
// winning within two moves in under 10 % of its games), else the closest one (nothing when no
// candidate could be made).
//
// Goal colours know the refill's colour step: a new match never takes the first colour of the
// level's colour list (the colour of cell 0), so that colour only has the starting matches.
// Goals go to the other colours first; a recipe with a goal for every colour gives its
// smallest goal to the starved colour, capped at that colour's matches on the starting board
// (a goal the player meets by clearing the old stock, set knowingly). `index` is the level's
// position in its list (it seeds the games, as the rating does).
std::optional<Generated> generateLevel(const LevelRecipe& recipe, const GenerateOptions& opt,
                                       const std::string& name, int index, const Note& note = {});

// A designed level list: every level's recipe and target, in list order, and the options it
// is generated with, so that `generate --plan` alone writes the shipped files again.
struct PlanEntry {
  std::string name;  // "007.json"
  LevelRecipe recipe;
};
struct Plan {
  std::vector<PlanEntry> levels;
  nlohmann::json options = nlohmann::json::object();  // as written in the plan
};

// {"options": {"persona": "casual", "strong": "greedy", "seed": 1, ...},
//  "levels": [{"name": "001.json", "keep": true, "target": 0.95, "otoControl": false},
//             {"name": "003.json", "rows": 8, "colours": 4, "goals": [10], "target": 0.9}]}
// A kept level is read from the plan's own folder. Names are plain, distinct file names.
Expected<Plan> loadPlan(const std::string& file);

// The plan's options over `opt` (the keys are GenerateOptions' names; `workers` is not among
// them, since it changes no file).
Expected<GenerateOptions> planOptions(const Plan& plan, GenerateOptions opt,
                                      const std::string& file);

// Why `name` cannot be a level file written into a folder (nothing when it can): it must be a
// plain file name (no separator, no "..", no quote or control character) other than the
// files a set writes beside its levels.
std::optional<std::string> levelNameFault(const std::string& name);

// Generates every level of the plan into `dir` with the build list, the level table, the
// targets (targets.json), the ratings the levels were kept with (ratings.jsonl) and the star
// thresholds set from those ratings (stars.json, see bots/stars.h). False
// when a level stayed outside its band (it is written all the same, closest first).
bool generateSet(const Plan& plan, const GenerateOptions& opt, const std::string& dir,
                 const Note& note = {});

// A level file as text: one board row of cells a line, so that the file reads like its board.
std::string levelText(const nlohmann::ordered_json& level);

}  // namespace mf::bots

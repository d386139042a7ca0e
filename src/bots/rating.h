// Level rating: many seeded games of each level per persona on all cores, summed up per level
// and persona as JSON lines that can be merged from several runs, and the designer's report
// picture (win rates with intervals across the level list, moves-left distributions).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/level_file.h"
#include "board/load_error.h"
#include "bots/bots.h"

namespace mf::bots {

// The rating of one level for one persona over a run of games.
struct Rating {
  std::string level;  // file name, "004.json"
  int index = 0;      // position in the level list
  Persona persona = Persona::Random;
  std::uint32_t seed = 1;  // base seed of the run
  int firstGame = 0;       // games firstGame .. firstGame + games - 1 of that seed
  int games = 0;
  int wins = 0;
  int longSelfBurns = 0;  // games where the board burnt by itself so long that the bot tapped on
  int moves = 0;          // moves the level allows
  std::vector<int> movesLeftOnWins;  // count of wins per moves left, index 0 .. moves
  std::vector<int> movesUsedAll;     // count of games per moves used (losses at moves + 1)
  double lossProgressSum = 0;        // goal progress summed over losses
  long shuffles = 0;
  int gamesWithSelfBurn = 0;
  long selfBurns = 0;
  long selfBurnFrames = 0;
  long frames = 0;

  double winRate() const { return games > 0 ? static_cast<double>(wins) / games : 0; }
  // The 95 % Wilson interval of the win rate.
  std::pair<double, double> interval() const;
  // Moves used by the best 5 % of games (-1 when fewer than 5 % of games were won).
  int bestMovesUsed() const;
  // Adds another run of the same level and persona.
  void merge(const Rating& other);
};

nlohmann::json toJson(const Rating& r);
Expected<Rating> ratingFromJson(const nlohmann::json& j, const std::string& where);

struct RateOptions {
  std::vector<Persona> personas{Persona::Random, Persona::Greedy};
  int games = 1000;
  int firstGame = 0;
  std::uint32_t seed = 1;
  int workers = 0;     // 0: every core
  int firstIndex = 0;  // levels[i] stands at position firstIndex + i of its list
  // Games skip the upkeep only the picture reads; false plays them as the window does (the
  // ratings are the same, which a test keeps true).
  bool unseen = true;
};

// The seed of game k of a level: the same for every persona, so personas meet the same boards.
std::uint32_t gameSeed(std::uint32_t base, int levelIndex, int game);

// Progress: games done, games in all.
using Progress = std::function<void(long done, long total)>;

// Rates every level for every persona; the result is in level order, then persona order, and
// does not depend on the number of workers.
std::vector<Rating> rateLevels(const std::vector<LevelFile>& levels, const RateOptions& opt,
                               const Progress& progress = {});

// Ratings read back from JSON lines, runs of the same level and persona merged, in order of
// level index then persona.
Expected<std::vector<Rating>> readRatings(const std::vector<std::string>& files);

// Target win rates beside the level list: {"persona": "random", "targets": {"003.json": 0.9}}.
struct Targets {
  Persona persona = Persona::Random;
  std::map<std::string, double> byLevel;
};
Expected<Targets> loadTargets(const std::string& file);

// The report picture as SVG: win rate per level and persona with 95 % intervals (and the
// targets, when given), and the moves left on wins per level.
std::string reportSvg(const std::vector<Rating>& ratings, const Targets* targets);

}  // namespace mf::bots

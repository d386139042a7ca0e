// Calibration of the persona ladder from the game's own analytics: the level started,
// completed and failed events each player's game writes to its JSON-lines log are counted per
// level, and the mix of personas that best explains every player's wins and losses is fitted
// to them, given each persona's win rate per level from a rating. The logs are only read
// from the files given; nothing is sent anywhere.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/load_error.h"
#include "bots/rating.h"

namespace mf::bots {

// The game reports a level by its scene: the first level of the list is scene 2.
constexpr int kFirstLevelScene = 2;

// One player's log: per level (position in the level list) the attempts started and their
// outcomes.
struct PlayerLog {
  std::string file;
  struct Level {
    int started = 0;
    int wins = 0;
    int losses = 0;
  };
  std::map<int, Level> levels;
  std::vector<std::string> warnings;  // lines skipped, with their place
};

// Reads one analytics log (the game's analytics.jsonl): "started", "completed" and "failed"
// events with the parameter "original_level_id"; other events are passed over. A line that
// is not such an event is an error naming the file, the line and the key; only a last line
// cut short (the game stopped while writing it) is skipped with a warning.
Expected<PlayerLog> readAnalyticsLog(const std::string& file);

struct CalibrateOptions {
  std::vector<Persona> personas;  // those the mix is made of; empty: every persona rated
  int bootstrap = 200;            // resamples of the players for the mix's intervals
  std::uint32_t seed = 1;         // of the resampling
};

// What was observed and predicted of one level.
struct LevelFit {
  std::string level;  // file name
  int index = 0;
  int players = 0;   // players with a finished attempt
  int started = 0;   // attempts started (finished or not)
  int attempts = 0;  // finished attempts: wins and losses
  int wins = 0;
  double observed = 0;                       // wins / attempts
  std::pair<double, double> interval{0, 1};  // its 95 % Wilson interval
  double predicted = 0;  // expected wins / attempts of these attempts under the fitted mix
  bool fitted = false;   // every persona of the mix was rated on the level
};

struct Calibration {
  std::vector<Persona> personas;
  std::vector<double> mix;                             // share of players per persona
  std::vector<std::pair<double, double>> mixInterval;  // 95 % bootstrap interval per share
  std::vector<double> singleLogLikelihood;             // every player taken as that persona
  double logLikelihood = 0;                            // of the fitted mix
  int players = 0;               // players with a finished attempt on a fitted level
  int attempts = 0;              // finished attempts on fitted levels
  int rounds = 0;                // of the fit (see fitMix in calibrate.cpp)
  std::vector<LevelFit> levels;  // every level played, in list order
  std::vector<std::pair<Persona, Persona>> alike;  // personas the levels played hardly tell apart
  std::map<int, int> unrated;  // level scene -> finished attempts of a level the
                               // ratings do not hold
};

// Fits the mix to the logs. An error when no finished attempt lies on a level rated for every
// persona of the mix, or a persona asked for has no rating.
Expected<Calibration> calibrate(const std::vector<PlayerLog>& logs,
                                const std::vector<Rating>& ratings, const CalibrateOptions& opt);

// The fit as the designer reads it: the mix with intervals, each persona alone, then one line
// per level, observed against predicted.
std::string calibrationText(const Calibration& c);

}  // namespace mf::bots

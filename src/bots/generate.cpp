// The level generator; see generate.h.
#include "bots/generate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/json_read.h"
#include "board/rules.h"
#include "bots/stars.h"
#include "engine/services/random.h"

#include <filesystem>
#include <fstream>

namespace mf::bots {

using OJson = nlohmann::ordered_json;

namespace {

constexpr int kMinBurningTurns = 5;
constexpr int kMinMoveTestCells = 3;

int burningTurnCount(const rules::Board& b) {
  int n = 0;
  for (int g = 0; g < b.size(); ++g) {
    rules::Board turned = b;
    rules::turn(turned, g);
    if (rules::readyToBurn(turned, g)) ++n;
  }
  return n;
}

int moveTestCells(const rules::Board& b) {
  int n = 0;
  for (int g = 0; g < b.size(); ++g) n += rules::passesMoveTest(b, g) ? 1 : 0;
  return n;
}

std::string pct(double v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f %%", v * 100);
  return buf;
}

}  // namespace

std::vector<LevelCell> drawBoard(int rows, int colours, eng::Random& rng) {
  const int n = rows * rules::kColumns;
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::vector<LevelCell> cells;
    for (int g = 0; g < n; ++g) {
      // Lean towards the colour on the left or above, so that pairs, and so moves, form.
      int c = rng.range(0, colours);
      if (g % rules::kColumns != 0 && rng.range(0, 10) < 3)
        c = cells[static_cast<std::size_t>(g - 1)].colorNumber;
      else if (g >= rules::kColumns && rng.range(0, 10) < 3)
        c = cells[static_cast<std::size_t>(g - rules::kColumns)].colorNumber;
      cells.push_back({c, 90 * rng.range(0, 4)});
    }
    // Break every group that could burn at the start: turn one of its matches, or recolour it.
    rules::Board b = rules::boardOf(rows, cells);
    for (int repair = 0; repair < 10000; ++repair) {
      const std::vector<int> ready = rules::readyCells(b);
      if (ready.empty()) break;
      const std::vector<int> group = rules::burnGroup(b, ready.front());
      const int g = group[static_cast<std::size_t>(rng.range(0, static_cast<int>(group.size())))];
      if (rng.range(0, 10) < 6)
        rules::turn(b, g);
      else
        b.at(g).colorNumber = rng.range(0, colours);
    }
    if (!rules::readyCells(b).empty()) continue;
    std::vector<int> shown(static_cast<std::size_t>(colours), 0);
    for (const rules::Cell& c : b.cells) shown[static_cast<std::size_t>(c.colorNumber)] = 1;
    if (std::count(shown.begin(), shown.end(), 1) != colours) continue;
    if (burningTurnCount(b) < kMinBurningTurns || moveTestCells(b) < kMinMoveTestCells) continue;
    for (int g = 0; g < n; ++g)
      cells[static_cast<std::size_t>(g)] = {b.at(g).colorNumber, b.at(g).angle};
    return cells;
  }
  return {};
}

namespace {

OJson levelJson(int rows, const std::vector<LevelCell>& cells, int colours,
                const std::vector<std::pair<int, int>>& goals, int moves) {
  OJson j = OJson::object();
  j["rows"] = rows;
  OJson list = OJson::array();
  for (const LevelCell& c : cells) list.push_back(OJson::array({c.colorNumber, c.angle}));
  j["cells"] = list;
  OJson mission = OJson::object();
  mission["moveCount"] = moves;
  mission["colorCount"] = colours;
  mission["donat"] = false;
  OJson goalList = OJson::array();
  for (const auto& [colour, goal] : goals)
    goalList.push_back(OJson{{"colorNumber", colour}, {"goal", goal}});
  mission["matchGoals"] = goalList;
  j["missions"] = OJson::array({mission});
  return j;
}

// The file with every mission's move count set.
OJson withMoves(OJson j, int moves) {
  for (auto& m : j["missions"]) m["moveCount"] = moves;
  return j;
}

std::optional<LevelFile> parsed(const OJson& j, const std::string& name) {
  Expected<LevelFile> l = parseLevel(nlohmann::json::parse(j.dump()), name);
  if (!l) return std::nullopt;
  l.value().name = name;
  return l.value();
}

// One rating of one level: the persona's games from the given seed.
Rating rateOne(const LevelFile& level, int index, const GenerateOptions& opt, int games) {
  RateOptions r;
  r.personas = {opt.persona};
  r.games = games;
  r.seed = opt.seed;
  r.workers = opt.workers;
  r.firstIndex = index;  // the level's own position seeds its games
  return rateLevels({level}, r).front();
}

// The fewest moves with which the probe's games would have won at least the target share:
// a game with fewer moves plays the same turns until its moves run out, so a game won in k
// moves is won with any budget of k or more (the last turn's refill aside, which the
// rating that follows settles).
int movesFor(const Rating& probe, double target, int maxMoves) {
  if (probe.games <= 0) return maxMoves;
  long wins = 0;
  for (int m = 0; m <= maxMoves && m < static_cast<int>(probe.movesUsedAll.size()); ++m) {
    wins += probe.movesUsedAll[static_cast<std::size_t>(m)];
    if (static_cast<double>(wins) / probe.games >= target) return std::max(1, m);
  }
  return maxMoves;
}

}  // namespace

std::optional<Generated> generateLevel(const LevelRecipe& recipe, const GenerateOptions& opt,
                                       const std::string& name, int index, const Note& note) {
  auto say = [&](const std::string& s) {
    if (note) note(name + ": " + s);
  };
  eng::Random rng(opt.seed * 7919u + static_cast<std::uint32_t>(index) * 104729u + 17u);
  const int candidates = recipe.keep ? 1 : std::max(1, opt.candidates);
  std::optional<Generated> closest;
  auto consider = [&](Generated g) {
    const double miss = std::fabs(g.rating.winRate() - recipe.target);
    if (!closest || miss < std::fabs(closest->rating.winRate() - recipe.target)) closest = g;
  };
  for (int k = 0; k < candidates; ++k) {
    OJson base;
    if (recipe.keep) {
      base = *recipe.keep;
    } else {
      const std::vector<LevelCell> cells = drawBoard(recipe.rows, recipe.colours, rng);
      if (cells.empty()) {
        say("candidate " + std::to_string(k + 1) + ": no calm board with moves found");
        continue;
      }
      // Goal colours: distinct, drawn from the colours in play.
      std::vector<int> colours;
      for (int c = 0; c < recipe.colours; ++c) colours.push_back(c);
      for (int i = recipe.colours - 1; i > 0; --i)
        std::swap(colours[static_cast<std::size_t>(i)],
                  colours[static_cast<std::size_t>(rng.range(0, i + 1))]);
      std::vector<std::pair<int, int>> goals;
      for (std::size_t i = 0; i < recipe.goals.size() && i < colours.size(); ++i)
        goals.push_back({colours[i], recipe.goals[i]});
      std::sort(goals.begin(), goals.end());
      base = levelJson(recipe.rows, cells, recipe.colours, goals, opt.maxMoves);
    }
    std::optional<LevelFile> probeLevel = parsed(withMoves(base, opt.maxMoves), name);
    if (!probeLevel) {
      say("the level does not load");
      return closest;
    }
    const Rating probe = rateOne(*probeLevel, index, opt, opt.probeGames);
    int moves = movesFor(probe, recipe.target, opt.maxMoves);
    // The probe's estimate may be off by a move or two; step towards the band.
    for (int tries = 0; tries < 4; ++tries) {
      OJson file = withMoves(base, moves);
      std::optional<LevelFile> level = parsed(file, name);
      const Rating r = rateOne(*level, index, opt, opt.games);
      const double got = r.winRate();
      say("candidate " + std::to_string(k + 1) + ": " + std::to_string(moves) + " moves, " +
          pct(got) + " (target " + pct(recipe.target) + ")");
      if (std::fabs(got - recipe.target) <= opt.band) return Generated{file, *level, r, true};
      consider(Generated{file, *level, r, false});
      const int next = got < recipe.target ? moves + 1 : moves - 1;
      if (next < 1 || next > opt.maxMoves) break;
      moves = next;
    }
  }
  return closest;
}

namespace {

// JSON as the level files write it: compact, with a space after every comma and colon.
std::string spaced(const OJson& value) {
  const std::string text = value.dump();
  std::string out;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    out += c;
    if (c == '"' && (i == 0 || text[i - 1] != '\\')) inString = !inString;
    if (!inString && (c == ',' || c == ':')) out += ' ';
  }
  return out;
}

}  // namespace

std::string levelText(const OJson& level) {
  std::vector<std::string> parts;
  for (const auto& [key, value] : level.items()) {
    if (key == "cells" && value.is_array()) {
      std::string cells = "  \"cells\": [\n";
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i % rules::kColumns == 0) cells += "    ";
        cells += spaced(value[i]);
        if (i + 1 < value.size())
          cells += i % rules::kColumns == rules::kColumns - 1 ? ",\n" : ", ";
      }
      parts.push_back(cells + "\n  ]");
    } else {
      parts.push_back("  \"" + key + "\": " + spaced(value));
    }
  }
  std::string out = "{\n";
  for (std::size_t i = 0; i < parts.size(); ++i)
    out += parts[i] + (i + 1 < parts.size() ? ",\n" : "\n");
  return out + "}\n";
}

Expected<Plan> loadPlan(const std::string& file, const std::string& levelsDir) {
  Expected<std::string> text = jsonread::readFile(file);
  if (!text) return text.error();
  OJson j = OJson::parse(text.value(), nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("levels") || !j["levels"].is_array())
    return LoadError{file, "", "a plan is an object with a \"levels\" list"};
  Plan plan;
  for (std::size_t i = 0; i < j["levels"].size(); ++i) {
    const OJson& e = j["levels"][i];
    const std::string at = "levels[" + std::to_string(i) + "]";
    if (!e.is_object()) return LoadError{file, at, "an object is needed"};
    PlanEntry p;
    for (const auto& [key, v] : e.items()) {
      const std::string k = at + "." + key;
      if (key == "name" && v.is_string()) {
        p.name = v.get<std::string>();
      } else if (key == "keep" && v.is_boolean()) {
        if (!v.get<bool>()) continue;
        p.recipe.keep = OJson::object();
      } else if (key == "rows" && v.is_number_integer() && v.get<int>() >= 2 &&
                 v.get<int>() <= kMaxBoardRows) {
        p.recipe.rows = v.get<int>();
      } else if (key == "colours" && v.is_number_integer() && v.get<int>() >= 2 &&
                 v.get<int>() <= 6) {
        p.recipe.colours = v.get<int>();
      } else if (key == "goals" && v.is_array() && !v.empty()) {
        p.recipe.goals.clear();
        for (const OJson& g : v) {
          if (!g.is_number_integer() || g.get<int>() < 1)
            return LoadError{file, k, "goal counts from 1 up are needed"};
          p.recipe.goals.push_back(g.get<int>());
        }
      } else if (key == "target" && v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1) {
        p.recipe.target = v.get<double>();
      } else {
        return LoadError{file, k, "unknown key or a value out of range"};
      }
    }
    if (p.name.empty()) return LoadError{file, at + ".name", "a level file name is needed"};
    if (p.recipe.goals.size() > static_cast<std::size_t>(p.recipe.colours))
      return LoadError{file, at + ".goals", "more goals than colours"};
    if (p.recipe.keep) {
      const std::string kept = (std::filesystem::path(levelsDir) / p.name).string();
      Expected<std::string> level = jsonread::readFile(kept);
      if (!level) return level.error();
      OJson lj = OJson::parse(level.value(), nullptr, false);
      if (lj.is_discarded() || !lj.is_object()) return LoadError{kept, "", "not a level file"};
      p.recipe.keep = lj;
    }
    plan.levels.push_back(std::move(p));
  }
  return plan;
}

namespace {

bool writeFile(const std::filesystem::path& file, const std::string& text, const Note& note) {
  std::ofstream f(file, std::ios::binary);
  f << text;
  f.close();
  if (!f && note) note("cannot write " + file.string());
  return static_cast<bool>(f);
}

// The star thresholds of the made levels, from the ratings they were kept with.
bool writeStars(const std::vector<Generated>& made, const Plan& plan,
                const std::filesystem::path& out, const Note& note) {
  std::vector<Rating> ratings;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < made.size(); ++i) {
    ratings.push_back(made[i].rating);
    names.push_back(plan.levels[i].name);
  }
  return writeFile(out / kStarsFileName, starsText(starsFromRatingSet(ratings), names), note);
}

}  // namespace

bool generateSet(const Plan& plan, const GenerateOptions& opt, const std::string& dir,
                 const Note& note) {
  const std::filesystem::path out(dir);
  bool allInBand = true;
  std::vector<Generated> made;
  for (std::size_t i = 0; i < plan.levels.size(); ++i) {
    const PlanEntry& e = plan.levels[i];
    std::optional<Generated> g = generateLevel(e.recipe, opt, e.name, static_cast<int>(i), note);
    if (!g) {
      if (note) note(e.name + ": no level could be made");
      return false;
    }
    if (!g->inBand) {
      allInBand = false;
      if (note) note(e.name + ": kept the closest candidate, outside the band");
    }
    if (!writeFile(out / e.name, levelText(g->file), note)) return false;
    made.push_back(std::move(*g));
  }
  std::string build = "{\"levels\": [";
  std::string table = "{\n  \"levelDatas\": [\n";
  OJson targets = OJson::object();
  targets["persona"] = personaName(opt.persona);
  targets["targets"] = OJson::object();
  std::string ratings;
  for (std::size_t i = 0; i < made.size(); ++i) {
    const PlanEntry& e = plan.levels[i];
    build += (i ? ", \"" : "\"") + e.name + "\"";
    const LevelMission& m = made[i].level.missions.front();
    OJson row = OJson::object();
    row["level"] = static_cast<int>(i) + 1;
    row["moveCount"] = m.moveCount;
    row["colorCount"] = m.colorCount;
    row["matchTargets"] = OJson::array();
    for (const LevelGoal& goal : m.matchGoals)
      row["matchTargets"].push_back(OJson{{"colorNumber", goal.colorNumber}, {"goal", goal.goal}});
    table += "    " + spaced(row) + (i + 1 < made.size() ? ",\n" : "\n");
    targets["targets"][e.name] = e.recipe.target;
    ratings += toJson(made[i].rating).dump() + "\n";
  }
  table += "  ]\n}\n";
  std::string targetsText =
      "{\n  \"persona\": " + targets["persona"].dump() + ",\n  \"targets\": {\n";
  for (std::size_t i = 0; i < made.size(); ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", plan.levels[i].recipe.target);
    targetsText +=
        "    \"" + plan.levels[i].name + "\": " + buf + (i + 1 < made.size() ? ",\n" : "\n");
  }
  targetsText += "  }\n}\n";
  const bool written = writeStars(made, plan, out, note) &&
                       writeFile(out / "build.json", build + "]}\n", note) &&
                       writeFile(out / "table.json", table, note) &&
                       writeFile(out / "targets.json", targetsText, note) &&
                       writeFile(out / "ratings.jsonl", ratings, note);
  return written && allInBand;
}

}  // namespace mf::bots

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
#include <functional>
#include <set>

namespace mf::bots {

using OJson = nlohmann::ordered_json;

namespace {

constexpr int kMinBurningTurns = 5;
constexpr int kMinMoveTestCells = 3;
// The strong player's win rate a kept level must reach with its budget.
constexpr double kStrongFloor = 0.95;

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
  const int n = rows * kBoardColumns;
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::vector<LevelCell> cells;
    for (int g = 0; g < n; ++g) {
      // Lean towards the colour on the left or above, so that pairs, and so moves, form.
      int c = rng.range(0, colours);
      if (g % kBoardColumns != 0 && rng.range(0, 10) < 3)
        c = cells[static_cast<std::size_t>(g - 1)].colorNumber;
      else if (g >= kBoardColumns && rng.range(0, 10) < 3)
        c = cells[static_cast<std::size_t>(g - kBoardColumns)].colorNumber;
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

// Ratings of one level by each persona, from the same seeds `rate` uses for the level's place
// in the list.
std::vector<Rating> rateOne(const LevelFile& level, int index, const GenerateOptions& opt,
                            const std::vector<Persona>& personas, int games) {
  RateOptions r;
  r.personas = personas;
  r.games = games;
  r.seed = opt.seed;
  r.workers = opt.workers;
  r.firstIndex = index;  // the level's own position seeds its games
  return rateLevels({level}, r);
}

// The fewest moves with which the games would have won at least the share: a game with fewer
// moves plays the same turns until its moves run out, so a game won in k moves is won with
// any budget of k or more (the last turn's refill aside, which the rating that follows
// settles). Past `maxMoves` when fewer games won.
int movesFor(const Rating& r, double share, int maxMoves) {
  if (r.games <= 0) return maxMoves + 1;
  long wins = 0;
  for (int m = 0; m <= maxMoves && m < static_cast<int>(r.movesUsedAll.size()); ++m) {
    wins += r.movesUsedAll[static_cast<std::size_t>(m)];
    if (static_cast<double>(wins) / r.games >= share) return std::max(1, m);
  }
  return maxMoves + 1;
}

// Moves used by the median game (losses count as using every move and one more).
int medianMovesUsed(const Rating& r) {
  long seen = 0;
  for (std::size_t m = 0; m < r.movesUsedAll.size(); ++m) {
    seen += r.movesUsedAll[m];
    if (2 * seen >= r.games) return static_cast<int>(m);
  }
  return static_cast<int>(r.movesUsedAll.size());
}

double wonWithin(const Rating& r, int moves) {
  long n = 0;
  for (int m = 0; m <= moves && m < static_cast<int>(r.movesUsedAll.size()); ++m)
    n += r.movesUsedAll[static_cast<std::size_t>(m)];
  return r.games > 0 ? static_cast<double>(n) / r.games : 0;
}

const Rating& ratingOf(const std::vector<Rating>& rs, Persona p) {
  for (const Rating& r : rs)
    if (r.persona == p) return r;
  return rs.front();
}

std::vector<Persona> probePersonas(const GenerateOptions& opt) {
  std::vector<Persona> out{opt.persona};
  for (Persona p : {opt.strong, Persona::Greedy})
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  return out;
}

// The budget from the probes (played with the most moves): the moves the persona needs for its
// target, but never fewer than the strong player needs to win `fairRate` of its games.
Budget budgetFor(const std::vector<Rating>& probes, double target, const GenerateOptions& opt) {
  Budget b;
  b.forTarget = movesFor(ratingOf(probes, opt.persona), target, opt.maxMoves);
  b.fair = movesFor(ratingOf(probes, opt.strong), opt.fairRate, opt.maxMoves);
  const Rating& greedy = ratingOf(probes, Persona::Greedy);
  b.most = medianMovesUsed(greedy) * 5 / 2;
  b.quick = wonWithin(greedy, 2);
  b.moves = std::min(opt.maxMoves, std::max(b.forTarget, b.fair));
  return b;
}

// The rules a budget of `moves` must keep; the first one broken, or nothing.
std::optional<std::string> budgetFault(const Budget& b, int moves, const GenerateOptions& opt,
                                       bool teaching) {
  if (b.fair > opt.maxMoves) return "the strong player cannot win enough within the most moves";
  if (teaching) return std::nullopt;
  if (b.quick >= 0.1) return "greedy wins within 2 moves in " + pct(b.quick) + " of its games";
  if (moves > b.most)
    return std::to_string(moves) + " moves is over " + std::to_string(b.most) +
           ", where greedy's median game would use under 40 % of them";
  return std::nullopt;
}

std::string budgetText(const Budget& b) {
  return "target needs " + std::to_string(b.forTarget) + ", fair " + std::to_string(b.fair) +
         ", at most " + std::to_string(b.most) + ", quick wins " + pct(b.quick);
}

// Distinct goal colours for the counts, largest goal first. The starved colour (the first of
// the colour list, that is cell 0's) takes a goal only when every colour has one, and then
// the smallest, capped at its matches on the starting board.
std::vector<std::pair<int, int>> goalColours(const std::vector<int>& counts,
                                             const std::vector<LevelCell>& cells, int colours,
                                             eng::Random& rng) {
  const int starved = cells.front().colorNumber;
  std::vector<int> order;
  for (int c = 0; c < colours; ++c)
    if (c != starved) order.push_back(c);
  for (int i = static_cast<int>(order.size()) - 1; i > 0; --i)
    std::swap(order[static_cast<std::size_t>(i)],
              order[static_cast<std::size_t>(rng.range(0, i + 1))]);
  order.push_back(starved);
  std::vector<int> sorted = counts;
  std::stable_sort(sorted.begin(), sorted.end(), std::greater<>());
  const int stock = static_cast<int>(std::count_if(
      cells.begin(), cells.end(), [&](const LevelCell& c) { return c.colorNumber == starved; }));
  std::vector<std::pair<int, int>> goals;
  for (std::size_t i = 0; i < sorted.size() && i < order.size(); ++i) {
    const int colour = order[i];
    goals.push_back(
        {colour, colour == starved ? std::max(1, std::min(sorted[i], stock)) : sorted[i]});
  }
  std::sort(goals.begin(), goals.end());
  return goals;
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
  // Closest: inside the rules first, then nearest the target.
  auto consider = [&](Generated g) {
    auto rank = [&](const Generated& x) {
      return std::pair(!x.budgetFault.empty(), std::fabs(x.rating.winRate() - recipe.target));
    };
    if (!closest || rank(g) < rank(*closest)) closest = std::move(g);
  };
  // Goals grow when the persona still wins too often with the strong player's fair budget or
  // greedy wins at once, and shrink when the persona needs more moves than greedy's median
  // game leaves room for.
  double goalScale = 1.0;
  for (int k = 0; k < candidates; ++k) {
    const std::string candidate = "candidate " + std::to_string(k + 1);
    OJson base;
    if (recipe.keep) {
      base = *recipe.keep;
    } else {
      const std::vector<LevelCell> cells = drawBoard(recipe.rows, recipe.colours, rng);
      if (cells.empty()) {
        say(candidate + ": no calm board with moves found");
        continue;
      }
      std::vector<int> counts;
      for (int g : recipe.goals)
        counts.push_back(std::max(1, static_cast<int>(std::lround(g * goalScale))));
      base = levelJson(recipe.rows, cells, recipe.colours,
                       goalColours(counts, cells, recipe.colours, rng), opt.maxMoves);
    }
    if (recipe.otoControl) base["otoControl"] = *recipe.otoControl;
    std::optional<LevelFile> probeLevel = parsed(withMoves(base, opt.maxMoves), name);
    if (!probeLevel) {
      say("the level does not load");
      return closest;
    }
    const Budget budget = budgetFor(
        rateOne(*probeLevel, index, opt, probePersonas(opt), opt.probeGames), recipe.target, opt);
    say(candidate + ": " + budgetText(budget));
    int moves = budget.moves;
    // The probe's estimate may be off by a move or two; step towards the band, never below
    // the fair budget and never back to a budget already tried.
    std::set<int> tried;
    for (int tries = 0; tries < 4 && tried.insert(moves).second; ++tries) {
      std::optional<std::string> fault = budgetFault(budget, moves, opt, recipe.teaching);
      OJson file = withMoves(base, moves);
      std::optional<LevelFile> level = parsed(file, name);
      // The strong player plays the kept budget too: the probe played with more moves, and
      // the last move's cascades never count, so its fair share can fall short here.
      std::vector<Persona> rated{opt.persona};
      if (opt.strong != opt.persona) rated.push_back(opt.strong);
      const std::vector<Rating> ratings = rateOne(*level, index, opt, rated, opt.games);
      const Rating& r = ratings.front();
      const double strongWins = ratingOf(ratings, opt.strong).winRate();
      if (!fault && strongWins < kStrongFloor)
        fault = "the strong player wins only " + pct(strongWins) + " with " +
                std::to_string(moves) + " moves";
      const double got = r.winRate();
      say(candidate + ": " + std::to_string(moves) + " moves, " + pct(got) + " (target " +
          pct(recipe.target) + ")" + (fault ? "; " + *fault : ""));
      Generated g{file, *level, r, budget, fault.value_or(""), false};
      if (std::fabs(got - recipe.target) <= opt.band && !fault) {
        g.inBand = true;
        return g;
      }
      consider(std::move(g));
      // A rule no budget can mend: the next board.
      if ((budget.quick >= 0.1 && !recipe.teaching) || budget.fair > opt.maxMoves) break;
      const int next = got < recipe.target || strongWins < kStrongFloor ? moves + 1 : moves - 1;
      if (next < std::max(1, budget.fair) || next > opt.maxMoves) break;
      moves = next;
    }
    if (budget.forTarget < budget.fair || budget.quick >= 0.1)
      goalScale *= 1.15;
    else if (budget.moves > budget.most)
      goalScale *= 0.9;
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
        if (i % kBoardColumns == 0) cells += "    ";
        cells += spaced(value[i]);
        if (i + 1 < value.size()) cells += i % kBoardColumns == kBoardColumns - 1 ? ",\n" : ", ";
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

namespace {

// The files a set writes beside its levels: a level of the same name would be overwritten.
constexpr const char* kSetFiles[] = {"build.json", "table.json", "targets.json", "ratings.jsonl"};

}  // namespace

std::optional<std::string> levelNameFault(const std::string& name) {
  if (name.empty()) return "a level file name is needed";
  if (name == "." || name == ".." || name.find("..") != std::string::npos)
    return "a level file name may not hold \"..\"";
  for (const unsigned char c : name) {
    if (c == '/' || c == '\\') return "a level file name may not hold a path separator";
    if (c == '"' || c == '\'') return "a level file name may not hold a quote";
    if (c < 0x20 || c == 0x7f) return "a level file name may not hold a control character";
  }
  for (const char* f : kSetFiles)
    if (name == f) return "\"" + name + "\" is a file the set writes beside its levels";
  return std::nullopt;
}

namespace {

using jsonread::Check;
using jsonread::Fault;

// A whole number in [lo, hi] (a 64-bit value is range-checked, never cut to 32 bits).
Check readIntIn(const nlohmann::json& v, const std::string& path, int lo, int hi, int& out) {
  int n = 0;
  if (Check f = jsonread::readInt(v, path, n)) return f;
  if (n < lo || n > hi)
    return Fault{path, "whole number " + std::to_string(n) + " is not from " + std::to_string(lo) +
                           " to " + std::to_string(hi)};
  out = n;
  return std::nullopt;
}

Check readShare(const nlohmann::json& v, const std::string& path, double& out) {
  float f = 0;
  if (Check fault = jsonread::readFloat(v, path, f)) return fault;
  const double d = v.get<double>();
  if (d < 0 || d > 1) return Fault{path, "a share from 0 to 1 is needed"};
  out = d;
  return std::nullopt;
}

Check readEntry(const nlohmann::json& e, const std::string& at, PlanEntry& p) {
  if (Check f = jsonread::expectKeys(
          e, at, {"name", "keep", "teaching", "rows", "colours", "goals", "target", "otoControl"}))
    return f;
  if (!e.contains("name")) return Fault{jsonread::child(at, "name"), "a level file name is needed"};
  const nlohmann::json& n = e["name"];
  if (!n.is_string()) return Fault{jsonread::child(at, "name"), "a string is needed"};
  p.name = n.get<std::string>();
  if (std::optional<std::string> why = levelNameFault(p.name))
    return Fault{jsonread::child(at, "name"), *why};
  bool keep = false;
  if (e.contains("keep"))
    if (Check f = jsonread::readBool(e["keep"], jsonread::child(at, "keep"), keep)) return f;
  if (keep) p.recipe.keep = OJson::object();
  if (e.contains("teaching"))
    if (Check f =
            jsonread::readBool(e["teaching"], jsonread::child(at, "teaching"), p.recipe.teaching))
      return f;
  if (e.contains("rows"))
    if (Check f =
            readIntIn(e["rows"], jsonread::child(at, "rows"), 2, kMaxBoardRows, p.recipe.rows))
      return f;
  if (e.contains("colours"))
    if (Check f = readIntIn(e["colours"], jsonread::child(at, "colours"), 2, 6, p.recipe.colours))
      return f;
  if (e.contains("goals")) {
    const std::string path = jsonread::child(at, "goals");
    if (Check f = jsonread::expectArray(e["goals"], path)) return f;
    if (e["goals"].empty()) return Fault{path, "at least one goal count is needed"};
    p.recipe.goals.clear();
    for (std::size_t i = 0; i < e["goals"].size(); ++i) {
      int g = 0;
      if (Check f = readIntIn(e["goals"][i], jsonread::item(path, i), 1, 999, g)) return f;
      p.recipe.goals.push_back(g);
    }
  }
  if (e.contains("target"))
    if (Check f = readShare(e["target"], jsonread::child(at, "target"), p.recipe.target)) return f;
  if (e.contains("otoControl")) {
    bool oto = true;
    if (Check f = jsonread::readBool(e["otoControl"], jsonread::child(at, "otoControl"), oto))
      return f;
    p.recipe.otoControl = oto;
  }
  if (p.recipe.goals.size() > static_cast<std::size_t>(p.recipe.colours))
    return Fault{jsonread::child(at, "goals"), "more goals than colours"};
  return std::nullopt;
}

// A kept level: a level file that loads, in its own key order.
Expected<OJson> keptLevel(const std::filesystem::path& file, const std::string& name) {
  Expected<std::string> text = jsonread::readFile(file);
  if (!text) return text.error();
  Fault fault;
  std::optional<nlohmann::json> j = jsonread::parse(text.value(), fault);
  if (!j) return LoadError{file.string(), fault.keyPath, fault.message};
  Expected<LevelFile> level = parseLevel(*j, name);
  if (!level) return LoadError{file.string(), level.error().keyPath, level.error().message};
  // The text passed the size and nesting checks above; this parse only keeps the key order.
  return OJson::parse(text.value());
}

}  // namespace

Expected<Plan> loadPlan(const std::string& file) {
  Expected<std::string> text = jsonread::readFile(file);
  if (!text) return text.error();
  Fault fault;
  std::optional<nlohmann::json> parsedPlan = jsonread::parse(text.value(), fault);
  if (!parsedPlan) return LoadError{file, fault.keyPath, fault.message};
  const nlohmann::json& j = *parsedPlan;
  if (Check f = jsonread::expectKeys(j, "", {"options", "levels"}))
    return LoadError{file, f->keyPath, f->message};
  if (!j.contains("levels")) return LoadError{file, "levels", "a list of levels is needed"};
  if (Check f = jsonread::expectArray(j["levels"], "levels"))
    return LoadError{file, f->keyPath, f->message};
  if (j["levels"].empty()) return LoadError{file, "levels", "the plan names no level"};
  Plan plan;
  if (j.contains("options")) {
    if (Check f = jsonread::expectObject(j["options"], "options"))
      return LoadError{file, f->keyPath, f->message};
    plan.options = j["options"];
  }
  // Kept levels sit beside the plan.
  const std::filesystem::path dir = std::filesystem::path(file).parent_path();
  std::set<std::string> names;
  for (std::size_t i = 0; i < j["levels"].size(); ++i) {
    const std::string at = jsonread::item("levels", i);
    PlanEntry p;
    if (Check f = readEntry(j["levels"][i], at, p)) return LoadError{file, f->keyPath, f->message};
    if (!names.insert(p.name).second)
      return LoadError{file, jsonread::child(at, "name"),
                       "\"" + p.name + "\" is named twice in the plan"};
    if (p.recipe.keep) {
      Expected<OJson> kept = keptLevel(dir / p.name, p.name);
      if (!kept) return kept.error();
      p.recipe.keep = kept.value();
    }
    plan.levels.push_back(std::move(p));
  }
  if (Expected<GenerateOptions> o = planOptions(plan, GenerateOptions{}, file); !o)
    return o.error();
  return plan;
}

Expected<GenerateOptions> planOptions(const Plan& plan, GenerateOptions opt,
                                      const std::string& file) {
  const nlohmann::json& o = plan.options;
  if (Check f = jsonread::expectKeys(o, "options",
                                     {"persona", "strong", "fairRate", "band", "probeGames",
                                      "games", "maxMoves", "candidates", "seed"}))
    return LoadError{file, f->keyPath, f->message};
  for (const char* key : {"persona", "strong"}) {
    if (!o.contains(key)) continue;
    const std::string path = jsonread::child("options", key);
    const std::optional<Persona> p =
        o[key].is_string() ? personaNamed(o[key].get<std::string>()) : std::nullopt;
    if (!p) return LoadError{file, path, "a persona's name is needed"};
    (std::string(key) == "persona" ? opt.persona : opt.strong) = *p;
  }
  const struct {
    const char* key;
    int lo, hi;
    int* out;
  } whole[] = {{"probeGames", 1, 1000000, &opt.probeGames},
               {"games", 1, 1000000, &opt.games},
               {"maxMoves", 1, 999, &opt.maxMoves},
               {"candidates", 1, 1000, &opt.candidates}};
  for (const auto& w : whole)
    if (o.contains(w.key))
      if (Check f = readIntIn(o[w.key], jsonread::child("options", w.key), w.lo, w.hi, *w.out))
        return LoadError{file, f->keyPath, f->message};
  for (const auto& [key, out] : {std::pair{"fairRate", &opt.fairRate}, {"band", &opt.band}})
    if (o.contains(key))
      if (Check f = readShare(o[key], jsonread::child("options", key), *out))
        return LoadError{file, f->keyPath, f->message};
  if (o.contains("seed")) {
    const nlohmann::json& v = o["seed"];
    if (!v.is_number_integer() || v.get<std::int64_t>() < 1 ||
        (v.is_number_unsigned() ? v.get<std::uint64_t>() > 4294967295ull
                                : v.get<std::int64_t>() > 4294967295ll))
      return LoadError{file, "options.seed", "a whole number from 1 to 4294967295 is needed"};
    opt.seed = static_cast<std::uint32_t>(v.get<std::uint64_t>());
  }
  return opt;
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
  // A plan read by loadPlan is checked already; a plan made in code is checked here, before
  // anything is written.
  std::set<std::string> names;
  for (const PlanEntry& e : plan.levels) {
    std::optional<std::string> why = levelNameFault(e.name);
    if (!why && !names.insert(e.name).second) why = "named twice";
    if (why) {
      if (note) note(printableText(e.name) + ": " + *why);
      return false;
    }
  }
  if (plan.levels.empty()) {
    if (note) note("the plan names no level");
    return false;
  }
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
      if (note)
        note(e.name + ": kept the closest candidate, outside the band" +
             (g->budgetFault.empty() ? "" : " or the rules (" + g->budgetFault + ")"));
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

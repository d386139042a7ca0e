// Level rating over many seeded games on all cores; see rating.h.
#include "bots/rating.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "board/json_read.h"

namespace mf::bots {

using Json = nlohmann::json;

std::pair<double, double> wilsonInterval(long k, long n) {
  if (n <= 0) return {0, 1};
  const double z = 1.959963984540054;
  const double nn = static_cast<double>(n), p = static_cast<double>(k) / nn;
  const double centre = (p + z * z / (2 * nn)) / (1 + z * z / nn);
  const double half = z * std::sqrt(p * (1 - p) / nn + z * z / (4 * nn * nn)) / (1 + z * z / nn);
  // At none or all the bound on that side is exact; rounding must not move it.
  const double lo = k <= 0 ? 0.0 : std::max(0.0, centre - half);
  const double hi = k >= n ? 1.0 : std::min(1.0, centre + half);
  return {lo, hi};
}

std::pair<double, double> Rating::interval() const {
  return wilsonInterval(wins, games);
}

int Rating::bestMovesUsed() const {
  // The game at the 5 % mark when games are ordered by moves used, losses last.
  const long mark = std::max<long>(1, static_cast<long>(std::ceil(0.05 * games)));
  long seen = 0;
  for (std::size_t used = 0; used < movesUsedAll.size(); ++used) {
    seen += movesUsedAll[used];
    if (seen >= mark) return used <= static_cast<std::size_t>(moves) ? static_cast<int>(used) : -1;
  }
  return -1;
}

namespace {

void addCounts(std::vector<int>& into, const std::vector<int>& from) {
  if (into.size() < from.size()) into.resize(from.size(), 0);
  for (std::size_t i = 0; i < from.size(); ++i) into[i] += from[i];
}

double round6(double v) {
  return std::round(v * 1e6) / 1e6;
}

// Goal progress is summed in whole millionths, so that a sum over many games is exact and the
// same whichever runs or slices of games it is added up from.
long long micros(double v) {
  return std::llround(v * 1e6);
}

}  // namespace

void Rating::merge(const Rating& o) {
  games += o.games;
  wins += o.wins;
  longSelfBurns += o.longSelfBurns;
  moves = std::max(moves, o.moves);
  addCounts(movesLeftOnWins, o.movesLeftOnWins);
  addCounts(movesUsedAll, o.movesUsedAll);
  lossProgressSum = static_cast<double>(micros(lossProgressSum) + micros(o.lossProgressSum)) / 1e6;
  shuffles += o.shuffles;
  gamesWithSelfBurn += o.gamesWithSelfBurn;
  selfBurns += o.selfBurns;
  selfBurnFrames += o.selfBurnFrames;
  addCounts(selfBurnSeconds, o.selfBurnSeconds);
  selfBurnSpellsKept = selfBurnSpellsKept && o.selfBurnSpellsKept;
  frames += o.frames;
}

Json toJson(const Rating& r) {
  const auto [lo, hi] = r.interval();
  const int losses = r.games - r.wins;
  Json j = Json::object();
  j["level"] = r.level;
  j["index"] = r.index;
  j["persona"] = personaName(r.persona);
  j["seed"] = r.seed;
  j["firstGame"] = r.firstGame;
  j["games"] = r.games;
  j["wins"] = r.wins;
  j["winRate"] = round6(r.winRate());
  j["interval95"] = Json::array({round6(lo), round6(hi)});
  j["moves"] = r.moves;
  j["movesLeftOnWins"] = r.movesLeftOnWins;
  j["movesUsed"] = r.movesUsedAll;
  j["bestMovesUsed"] = r.bestMovesUsed();
  j["lossProgressSum"] = round6(r.lossProgressSum);
  j["lossProgressMean"] = losses > 0 ? round6(r.lossProgressSum / losses) : 0.0;
  j["longSelfBurns"] = r.longSelfBurns;
  j["shuffles"] = r.shuffles;
  j["gamesWithSelfBurn"] = r.gamesWithSelfBurn;
  j["selfBurns"] = r.selfBurns;
  j["selfBurnFrames"] = r.selfBurnFrames;
  if (r.selfBurnSpellsKept) {
    std::vector<int> seconds = r.selfBurnSeconds;
    while (!seconds.empty() && seconds.back() == 0) seconds.pop_back();
    j["selfBurnSeconds"] = seconds;
  }
  j["frames"] = r.frames;
  return j;
}

Expected<Rating> ratingFromJson(const Json& j, const std::string& where) {
  auto bad = [&](const std::string& key, const std::string& what) {
    return LoadError{where, key, what};
  };
  if (!j.is_object()) return bad("", "a rating record must be a JSON object");
  Rating r;
  std::string wrong, why;  // the first key without a whole number in its range, and the range
  auto integer = [&](const char* key, auto& out, std::int64_t lo, std::int64_t hi) {
    if (!wrong.empty()) return;
    const Json* v = j.contains(key) ? &j[key] : nullptr;
    bool fits = v && v->is_number_integer();
    if (fits && v->is_number_unsigned())
      fits = v->get<std::uint64_t>() <= static_cast<std::uint64_t>(hi);
    else if (fits)
      fits = v->get<std::int64_t>() >= lo && v->get<std::int64_t>() <= hi;
    if (!fits) {
      wrong = key;
      why =
          "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + " is needed";
      return;
    }
    out = static_cast<std::decay_t<decltype(out)>>(v->get<std::int64_t>());
  };
  // A histogram of at most `size` buckets whose counts add up to `total`.
  auto counts = [&](const char* key, std::vector<int>& out, std::size_t size,
                    std::int64_t total) -> std::optional<LoadError> {
    if (!j.contains(key) || !j[key].is_array() || j[key].size() > size)
      return bad(key, "a list of at most " + std::to_string(size) + " counts is needed");
    std::int64_t sum = 0;
    for (const Json& v : j[key]) {
      if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > total)
        return bad(key, "counts from 0 to " + std::to_string(total) + " are needed");
      sum += v.get<std::int64_t>();
      out.push_back(v.get<int>());
    }
    if (sum != total)
      return bad(key,
                 "the counts add up to " + std::to_string(sum) + ", not " + std::to_string(total));
    return std::nullopt;
  };
  if (!j.contains("level") || !j["level"].is_string()) return bad("level", "a file name is needed");
  r.level = j["level"].get<std::string>();
  // The spells' lengths: older records do not keep them.
  r.selfBurnSpellsKept = j.contains("selfBurnSeconds");
  if (r.selfBurnSpellsKept) {
    const Json& spells = j["selfBurnSeconds"];
    constexpr std::int64_t kMostSpells = 2147483647;  // a count per length, in an int
    const std::string need = "a list of at most " + std::to_string(kSelfBurnSecondsCap + 1) +
                             " counts from 0 to " + std::to_string(kMostSpells) + " is needed";
    if (!spells.is_array() || spells.size() > kSelfBurnSecondsCap + 1)
      return bad("selfBurnSeconds", need);
    for (const Json& v : spells) {
      if (!v.is_number_integer() || v.get<std::int64_t>() < 0 ||
          v.get<std::int64_t>() > kMostSpells)
        return bad("selfBurnSeconds", need);
      r.selfBurnSeconds.push_back(v.get<int>());
    }
  }
  if (!j.contains("persona") || !j["persona"].is_string() ||
      !personaNamed(j["persona"].get<std::string>()))
    return bad("persona", "one of " + personaList() + " is needed");
  r.persona = *personaNamed(j["persona"].get<std::string>());
  integer("index", r.index, 0, kMaxBuildLevels);
  integer("seed", r.seed, 0, std::numeric_limits<std::uint32_t>::max());
  integer("firstGame", r.firstGame, 0, std::numeric_limits<std::int32_t>::max());
  integer("games", r.games, 1, kMaxRatedGames);
  integer("wins", r.wins, 0, r.games);
  integer("moves", r.moves, 0, kMaxRatedMoves);
  integer("longSelfBurns", r.longSelfBurns, 0, r.games);
  integer("gamesWithSelfBurn", r.gamesWithSelfBurn, 0, r.games);
  // Per game at most kMaxRatedFrames frames, and no more shuffles or burns than frames: the
  // sums of any number of merged runs stay far inside 64 bits.
  integer("frames", r.frames, 0, static_cast<std::int64_t>(r.games) * kMaxRatedFrames);
  integer("shuffles", r.shuffles, 0, r.frames);
  integer("selfBurns", r.selfBurns, 0, r.frames);
  integer("selfBurnFrames", r.selfBurnFrames, 0, r.frames);
  if (!wrong.empty()) return bad(wrong, why);
  const std::size_t buckets = static_cast<std::size_t>(r.moves) + 1;
  if (auto e = counts("movesLeftOnWins", r.movesLeftOnWins, buckets, r.wins)) return *e;
  if (auto e = counts("movesUsed", r.movesUsedAll, buckets + 1, r.games)) return *e;
  // Each loss adds its share of the goals burnt, 0 to 1.
  const std::int64_t losses = r.games - r.wins;
  if (!j.contains("lossProgressSum") || !j["lossProgressSum"].is_number() ||
      !(j["lossProgressSum"].get<double>() >= 0) ||
      !(j["lossProgressSum"].get<double>() <= static_cast<double>(losses)))
    return bad("lossProgressSum",
               "a number from 0 to the " + std::to_string(losses) + " losses is needed");
  r.lossProgressSum = j["lossProgressSum"].get<double>();
  return r;
}

std::uint32_t gameSeed(std::uint32_t base, int levelIndex, int game) {
  // A small integer hash of the three, so that neighbouring games get unrelated seeds.
  std::uint64_t x = (static_cast<std::uint64_t>(base) << 32) ^
                    (static_cast<std::uint64_t>(levelIndex) << 20) ^
                    static_cast<std::uint64_t>(game);
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  const std::uint32_t s = static_cast<std::uint32_t>(x);
  return s == 0 ? 1 : s;
}

std::vector<Rating> rateLevels(const std::vector<LevelFile>& levels, const RateOptions& opt,
                               const Progress& progress) {
  const int games = std::max(0, opt.games);
  const long perRating = games;
  const long ratingsCount = static_cast<long>(levels.size() * opt.personas.size());
  const long total = ratingsCount * perRating;
  std::vector<GameResult> results(static_cast<std::size_t>(total));

  // Games go out in small chunks; each writes only its own slot, so the sums below do not
  // depend on which worker played what.
  constexpr long kChunk = 4;
  std::atomic<long> next{0};
  std::atomic<long> done{0};
  auto work = [&] {
    for (;;) {
      const long begin = next.fetch_add(kChunk);
      if (begin >= total) return;
      const long end = std::min(total, begin + kChunk);
      for (long i = begin; i < end; ++i) {
        const long rating = i / perRating;
        const int game = opt.firstGame + static_cast<int>(i % perRating);
        const std::size_t level = static_cast<std::size_t>(rating) / opt.personas.size();
        const Persona p = opt.personas[static_cast<std::size_t>(rating) % opt.personas.size()];
        results[static_cast<std::size_t>(i)] = playGame(
            levels[level], p, gameSeed(opt.seed, opt.firstIndex + static_cast<int>(level), game),
            opt.unseen);
      }
      done += end - begin;
    }
  };
  unsigned workers = opt.workers > 0 ? static_cast<unsigned>(opt.workers)
                                     : std::max(1u, std::thread::hardware_concurrency());
  workers = static_cast<unsigned>(std::min<long>(workers, std::max<long>(1, total / kChunk)));
  std::vector<std::thread> pool;
  if (workers > 1) {
    try {
      for (unsigned w = 0; w < workers; ++w) pool.emplace_back(work);
    } catch (const std::system_error&) {
      // A build without threads (WebAssembly under node): the threads that did start and this
      // one share the games; the sums stay the same.
    }
  }
  if (pool.empty()) {
    work();
  } else {
    while (progress && done.load() < total) {
      progress(done.load(), total);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  for (std::thread& t : pool) t.join();
  if (progress) progress(total, total);

  std::vector<Rating> out;
  for (long rating = 0; rating < ratingsCount; ++rating) {
    const std::size_t level = static_cast<std::size_t>(rating) / opt.personas.size();
    Rating r;
    r.level = levels[level].name;
    r.index = opt.firstIndex + static_cast<int>(level);
    r.persona = opt.personas[static_cast<std::size_t>(rating) % opt.personas.size()];
    r.seed = opt.seed;
    r.firstGame = opt.firstGame;
    const LevelFile& lf = levels[level];
    r.moves = lf.missions[static_cast<std::size_t>(lf.levelNumber)].moveCount;
    r.selfBurnSeconds.assign(kSelfBurnSecondsCap + 1, 0);
    r.movesLeftOnWins.assign(static_cast<std::size_t>(std::max(0, r.moves)) + 1, 0);
    r.movesUsedAll.assign(static_cast<std::size_t>(std::max(0, r.moves)) + 2, 0);
    long long lossMicros = 0;
    for (long k = 0; k < perRating; ++k) {
      const GameResult& g = results[static_cast<std::size_t>(rating * perRating + k)];
      ++r.games;
      const std::size_t left = static_cast<std::size_t>(std::clamp(g.movesLeft, 0, r.moves));
      const std::size_t used = static_cast<std::size_t>(std::clamp(g.movesUsed, 0, r.moves));
      if (g.won) {
        ++r.wins;
        ++r.movesLeftOnWins[left];
        ++r.movesUsedAll[used];
      } else {
        ++r.movesUsedAll[static_cast<std::size_t>(r.moves) + 1];
        lossMicros += micros(g.goalProgress);
      }
      if (g.timedOut || g.longSelfBurn) ++r.longSelfBurns;
      r.shuffles += g.shuffles;
      if (g.selfBurns > 0) ++r.gamesWithSelfBurn;
      r.selfBurns += g.selfBurns;
      r.selfBurnFrames += g.selfBurnFrames;
      for (long spell : g.selfBurnSpells) {
        const long seconds = (spell + kFramesPerSecond - 1) / kFramesPerSecond;
        ++r.selfBurnSeconds[static_cast<std::size_t>(
            std::clamp<long>(seconds, 0, kSelfBurnSecondsCap))];
      }
      r.frames += g.frames;
    }
    r.lossProgressSum = static_cast<double>(lossMicros) / 1e6;
    out.push_back(std::move(r));
  }
  return out;
}

Expected<std::vector<RatingRecord>> readRatingRecords(const std::vector<std::string>& files) {
  std::vector<RatingRecord> all;
  for (const std::string& file : files) {
    Expected<std::string> text = jsonread::readFile(file);
    if (!text) return text.error();
    std::istringstream in(text.value());
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
      ++lineNo;
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      const std::string where = file + ":" + std::to_string(lineNo);
      jsonread::Fault fault;
      std::optional<Json> j = jsonread::parse(line, fault);
      if (!j) return LoadError{where, fault.keyPath, fault.message};
      Expected<Rating> r = ratingFromJson(*j, where);
      if (!r) return r.error();
      all.push_back({r.value(), where});
    }
  }
  return all;
}

Expected<std::vector<Rating>> mergeRecords(const std::vector<RatingRecord>& records) {
  std::vector<Rating> all;
  for (const RatingRecord& rec : records) {
    const Rating& r = rec.rating;
    auto same = std::find_if(all.begin(), all.end(), [&](const Rating& x) {
      return x.level == r.level && x.persona == r.persona;
    });
    if (same == all.end()) {
      all.push_back(r);
    } else if (static_cast<std::int64_t>(same->games) + r.games > kMaxRatedGames) {
      // Every count of a merged rating stays below its games, so this bound keeps them all.
      return LoadError{rec.where, "games",
                       "the runs of " + r.level + " for " + personaName(r.persona) +
                           " add up to more than " + std::to_string(kMaxRatedGames) + " games"};
    } else {
      // A merged run starts at the earliest game of its parts, whatever order they came in.
      const int first = std::min(same->firstGame, r.firstGame);
      same->merge(r);
      same->firstGame = first;
    }
  }
  // Levels in list order; within a level the personas stay in the order the parts list them,
  // the order of the run they were split from.
  std::stable_sort(all.begin(), all.end(),
                   [](const Rating& a, const Rating& b) { return a.index < b.index; });
  return all;
}

Expected<std::vector<Rating>> readRatings(const std::vector<std::string>& files) {
  Expected<std::vector<RatingRecord>> records = readRatingRecords(files);
  if (!records) return records.error();
  Expected<std::vector<Rating>> merged = mergeRecords(records.value());
  if (!merged) return merged.error();
  std::vector<Rating> all = std::move(merged.value());
  if (all.empty()) {
    std::string named;
    for (const std::string& file : files) named += (named.empty() ? "" : ", ") + file;
    return LoadError{named, "", "holds no rating record"};
  }
  std::stable_sort(all.begin(), all.end(), [](const Rating& a, const Rating& b) {
    if (a.index != b.index) return a.index < b.index;
    return static_cast<int>(a.persona) < static_cast<int>(b.persona);
  });
  return all;
}

std::vector<std::string> sliceProblems(const std::vector<RatingRecord>& records, int firstGame,
                                       int games) {
  std::vector<std::string> problems;
  if (records.empty()) return {"no rating records"};
  // Every level and persona met anywhere must be rated over the same games.
  std::map<std::string, int> levels;  // name -> index
  std::vector<Persona> personas;
  std::map<std::pair<std::string, int>, std::vector<const RatingRecord*>> runs;
  const std::uint32_t seed = records.front().rating.seed;
  for (const RatingRecord& rec : records) {
    const Rating& r = rec.rating;
    if (r.seed != seed) {
      problems.push_back(rec.where + ": seed " + std::to_string(r.seed) + " where " +
                         records.front().where + " has seed " + std::to_string(seed));
      continue;
    }
    levels.emplace(r.level, r.index);
    if (std::find(personas.begin(), personas.end(), r.persona) == personas.end())
      personas.push_back(r.persona);
    runs[{r.level, static_cast<int>(r.persona)}].push_back(&rec);
  }
  // One line per fault and range of games, naming the level and persona pairs it hits.
  std::map<std::string, std::vector<std::string>> byFault;
  std::vector<std::string> faultOrder;
  auto fault = [&](const std::string& what, const std::string& pair) {
    auto [it, added] = byFault.try_emplace(what);
    if (added) faultOrder.push_back(what);
    it->second.push_back(pair);
  };
  auto range = [](long a, long b) {
    return a == b ? "game " + std::to_string(a)
                  : "games " + std::to_string(a) + " to " + std::to_string(b);
  };
  std::vector<std::pair<std::string, int>> levelList(levels.begin(), levels.end());
  std::sort(levelList.begin(), levelList.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  std::sort(personas.begin(), personas.end());
  const long end = static_cast<long>(firstGame) + games;
  for (const auto& [level, index] : levelList) {
    for (Persona p : personas) {
      const std::string pair = level + " " + personaName(p);
      auto it = runs.find({level, static_cast<int>(p)});
      if (it == runs.end()) {
        fault(range(firstGame, end - 1) + " missing", pair);
        continue;
      }
      std::vector<const RatingRecord*> parts = it->second;
      std::stable_sort(parts.begin(), parts.end(), [](const auto* a, const auto* b) {
        return a->rating.firstGame < b->rating.firstGame;
      });
      long cursor = firstGame;
      const RatingRecord* last = nullptr;
      for (const RatingRecord* part : parts) {
        const long a = part->rating.firstGame;
        const long b = a + part->rating.games;
        if (b <= a) continue;
        if (a < firstGame || b > end)
          fault(range(a, b - 1) + " outside the set (" + part->where + ")", pair);
        if (last && a < cursor)
          fault(range(a, std::min(b, cursor) - 1) + " rated twice (" + last->where + ", " +
                    part->where + ")",
                pair);
        else if (a > cursor && cursor < end)
          fault(range(cursor, std::min(a, end) - 1) + " missing", pair);
        if (b > cursor) {
          cursor = b;
          last = part;
        }
      }
      if (cursor < end) fault(range(cursor, end - 1) + " missing", pair);
    }
  }
  for (const std::string& what : faultOrder) {
    const std::vector<std::string>& pairs = byFault[what];
    std::string line = what + ": " + pairs.front();
    for (std::size_t i = 1; i < std::min<std::size_t>(pairs.size(), 3); ++i)
      line += ", " + pairs[i];
    if (pairs.size() > 3) line += " and " + std::to_string(pairs.size() - 3) + " more";
    problems.push_back(line);
  }
  return problems;
}

Expected<Targets> loadTargets(const std::string& file) {
  Expected<std::string> text = jsonread::readFile(file);
  if (!text) return text.error();
  jsonread::Fault fault;
  std::optional<Json> parsed = jsonread::parse(text.value(), fault);
  if (!parsed) return LoadError{file, fault.keyPath, fault.message};
  const Json& j = *parsed;
  if (!j.is_object()) return LoadError{file, "", "not a JSON object"};
  Targets t;
  for (const auto& [key, value] : j.items()) {
    if (key == "persona") {
      if (!value.is_string() || !personaNamed(value.get<std::string>()))
        return LoadError{file, "persona", "one of " + personaList() + " is needed"};
      t.persona = *personaNamed(value.get<std::string>());
    } else if (key == "targets") {
      if (!value.is_object()) return LoadError{file, "targets", "an object is needed"};
      for (const auto& [level, rate] : value.items()) {
        if (!rate.is_number() || !(rate.get<double>() >= 0 && rate.get<double>() <= 1))
          return LoadError{file, jsonread::child("targets", level),
                           "a win rate from 0 to 1 is needed"};
        t.byLevel[level] = rate.get<double>();
      }
    } else {
      return LoadError{file, key, "unknown key"};
    }
  }
  return t;
}

}  // namespace mf::bots

// Level rating over many seeded games on all cores; see rating.h.
#include "bots/rating.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "board/json_read.h"

namespace mf::bots {

using Json = nlohmann::json;

// The Wilson score interval at 95 %, which stays useful for few games and for rates near 0 or 1.
// No wins in 100 games gives 0 to about 0.037, not a width of zero. Without games nothing is
// known, so the whole range 0 to 1 comes back before any division by n.
std::pair<double, double> Rating::interval() const {
  if (games <= 0) return {0, 1};
  const double z = 1.959963984540054;
  const double n = games, p = winRate();
  const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
  // At no wins or all wins the bound on that side is exact; rounding must not move it.
  const double lo = wins == 0 ? 0.0 : std::max(0.0, centre - half);
  const double hi = wins == games ? 1.0 : std::min(1.0, centre + half);
  return {lo, hi};
}

// Relies on the layout rateLevels gives movesUsedAll: slots 0 to moves hold wins by moves used,
// and slot moves + 1 holds every loss. With 50 games the mark is ceil(2.5) = 3, so this is the
// moves used by the third quickest win.
int Rating::bestMovesUsed() const {
  // The game at the 5 % mark when games are ordered by moves used, losses last.
  const long mark = std::max<long>(1, static_cast<long>(std::ceil(0.05 * games)));
  long seen = 0;
  for (std::size_t used = 0; used < movesUsedAll.size(); ++used) {
    seen += movesUsedAll[used];
    // Reaching the mark only in the loss slot means fewer wins than the mark asks for, which gives
    // -1 and not a move count.
    if (seen >= mark) return used <= static_cast<std::size_t>(moves) ? static_cast<int>(used) : -1;
  }
  // Reached when the counts never add up to the mark, as with no games, where the mark is still 1.
  return -1;
}

namespace {

// Adds slot by slot and lengthens the target first, so a shorter or empty histogram on either side
// counts as zeros.
void addCounts(std::vector<int>& into, const std::vector<int>& from) {
  if (into.size() < from.size()) into.resize(from.size(), 0);
  for (std::size_t i = 0; i < from.size(); ++i) into[i] += from[i];
}

double round6(double v) {
  return std::round(v * 1e6) / 1e6;
}

}  // namespace

// Adds raw counts and sums only; win rate, interval and best moves are worked out from them
// afterwards, so merging never averages averages. Level, index, persona, seed and firstGame stay
// those of this rating. Both sides should have the same move budget, because losses sit at slot
// moves + 1 and the histograms are added by slot.
void Rating::merge(const Rating& o) {
  games += o.games;
  wins += o.wins;
  longSelfBurns += o.longSelfBurns;
  moves = std::max(moves, o.moves);
  addCounts(movesLeftOnWins, o.movesLeftOnWins);
  addCounts(movesUsedAll, o.movesUsedAll);
  lossProgressSum += o.lossProgressSum;
  shuffles += o.shuffles;
  gamesWithSelfBurn += o.gamesWithSelfBurn;
  selfBurns += o.selfBurns;
  selfBurnFrames += o.selfBurnFrames;
  frames += o.frames;
}

// Writes the raw counts together with figures derived from them. winRate, interval95,
// bestMovesUsed and lossProgressMean are for readers of the record: ratingFromJson ignores them,
// so a change to how they are computed does not affect ratings read back.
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
  // The mean is over lost games only, as the sum is; with no losses it is written as 0 to avoid
  // dividing by zero.
  j["lossProgressMean"] = losses > 0 ? round6(r.lossProgressSum / losses) : 0.0;
  j["longSelfBurns"] = r.longSelfBurns;
  j["shuffles"] = r.shuffles;
  j["gamesWithSelfBurn"] = r.gamesWithSelfBurn;
  j["selfBurns"] = r.selfBurns;
  j["selfBurnFrames"] = r.selfBurnFrames;
  j["frames"] = r.frames;
  return j;
}

// Checks a record before anything is merged from it and returns the first problem with its place
// and key. The integer helper remembers the first bad key and then does nothing, so the long run
// of calls needs just one check after it.
Expected<Rating> ratingFromJson(const Json& j, const std::string& where) {
  auto bad = [&](const std::string& key, const std::string& what) {
    return LoadError{where, key, what};
  };
  if (!j.is_object()) return bad("", "a rating record must be a JSON object");
  Rating r;
  std::string wrong;  // the first key without a whole number
  auto integer = [&](const char* key, auto& out) {
    if (!wrong.empty()) return;
    if (!j.contains(key) || !j[key].is_number_integer()) {
      wrong = key;
      return;
    }
    // The type is taken from the field being filled, so the same helper serves int, long and
    // unsigned fields.
    out = j[key].template get<std::decay_t<decltype(out)>>();
  };
  // May leave a partly filled list when it fails; the caller then returns an error and drops the
  // whole rating.
  auto counts = [&](const char* key, std::vector<int>& out) -> bool {
    if (!j.contains(key) || !j[key].is_array()) return false;
    for (const Json& v : j[key]) {
      if (!v.is_number_integer() || v.get<long>() < 0) return false;
      out.push_back(v.get<int>());
    }
    return true;
  };
  if (!j.contains("level") || !j["level"].is_string()) return bad("level", "a file name is needed");
  r.level = j["level"].get<std::string>();
  if (!j.contains("persona") || !j["persona"].is_string() ||
      !personaNamed(j["persona"].get<std::string>()))
    return bad("persona", "one of " + personaList() + " is needed");
  r.persona = *personaNamed(j["persona"].get<std::string>());
  integer("index", r.index);
  integer("seed", r.seed);
  integer("firstGame", r.firstGame);
  integer("games", r.games);
  integer("wins", r.wins);
  integer("moves", r.moves);
  integer("longSelfBurns", r.longSelfBurns);
  integer("shuffles", r.shuffles);
  integer("gamesWithSelfBurn", r.gamesWithSelfBurn);
  integer("selfBurns", r.selfBurns);
  integer("selfBurnFrames", r.selfBurnFrames);
  integer("frames", r.frames);
  if (!wrong.empty()) return bad(wrong, "a whole number is needed");
  if (!counts("movesLeftOnWins", r.movesLeftOnWins))
    return bad("movesLeftOnWins", "a list of counts is needed");
  if (!counts("movesUsed", r.movesUsedAll)) return bad("movesUsed", "a list of counts is needed");
  if (!j.contains("lossProgressSum") || !j["lossProgressSum"].is_number())
    return bad("lossProgressSum", "a number is needed");
  r.lossProgressSum = j["lossProgressSum"].get<double>();
  // Keeps the win rate within 0 to 1, which interval needs for the square root of p * (1 - p).
  if (r.games < 0 || r.wins < 0 || r.wins > r.games)
    return bad("wins", "wins must lie between 0 and games");
  return r;
}

// The persona is not an input, so every persona meets the same seeds on a level and their results
// compare game by game. Before mixing, game numbers below 1048576 and level indexes up to 4095
// keep to bits of their own. Changing any step here changes every rated game.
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
  // Zero is never handed out: base 0, level 0 and game 0 leave the hash at 0, and the seed becomes
  // 1.
  return s == 0 ? 1 : s;
}

std::vector<Rating> rateLevels(const std::vector<LevelFile>& levels, const RateOptions& opt,
                               const Progress& progress) {
  const int games = std::max(0, opt.games);
  const long perRating = games;
  const long ratingsCount = static_cast<long>(levels.size() * opt.personas.size());
  const long total = ratingsCount * perRating;
  // One slot per game, ordered by level, then persona, then game. With 2 personas and 100 games
  // each, slot 350 is rating 3, game 50, which is level 1 with the second persona. The summing
  // loop further down must use the same order.
  std::vector<GameResult> results(static_cast<std::size_t>(total));

  // Games go out in small chunks; each writes only its own slot, so the sums below do not
  // depend on which worker played what.
  constexpr long kChunk = 4;
  std::atomic<long> next{0};
  std::atomic<long> done{0};
  auto work = [&] {
    for (;;) {
      // Each worker claims a chunk in one atomic step, so no game is played twice. With 10 games
      // the claims start at 0, 4 and 8, and the last is cut to two games. With no games the worker
      // returns here, before dividing by perRating.
      const long begin = next.fetch_add(kChunk);
      if (begin >= total) return;
      const long end = std::min(total, begin + kChunk);
      for (long i = begin; i < end; ++i) {
        const long rating = i / perRating;
        // firstGame shifts the game numbers and so the seeds: a later run starting at 100 adds new
        // games to one that played 0 to 99, and the two can be merged.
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
  // hardware_concurrency may report 0 when the count is unknown, hence at least one.
  unsigned workers = opt.workers > 0 ? static_cast<unsigned>(opt.workers)
                                     : std::max(1u, std::thread::hardware_concurrency());
  // No more workers than full chunks, so 10 games get at most 2 threads.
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
  // This thread plays games only when no worker started. Otherwise it just reports, so the
  // progress callback runs on the calling thread alone and needs no locking.
  if (pool.empty()) {
    work();
  } else {
    while (progress && done.load() < total) {
      progress(done.load(), total);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  // The results may be read only after this: the joins guarantee that every slot has been written
  // and is visible here.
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
    r.movesLeftOnWins.assign(static_cast<std::size_t>(std::max(0, r.moves)) + 1, 0);
    // One slot more than the wins need: a budget of 20 gives slots 0 to 20 for wins and slot 21
    // for losses.
    r.movesUsedAll.assign(static_cast<std::size_t>(std::max(0, r.moves)) + 2, 0);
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
        r.lossProgressSum += g.goalProgress;
      }
      // A game that ran out of time counts here too, whether or not it had a long self-burn.
      if (g.timedOut || g.longSelfBurn) ++r.longSelfBurns;
      r.shuffles += g.shuffles;
      if (g.selfBurns > 0) ++r.gamesWithSelfBurn;
      r.selfBurns += g.selfBurns;
      r.selfBurnFrames += g.selfBurnFrames;
      r.frames += g.frames;
    }
    out.push_back(std::move(r));
  }
  return out;
}

// Reads one JSON record per line and merges records of the same level name and persona across all
// files. The first unreadable file or bad record ends the reading with an error, so no partial
// list is returned. Seeds and game ranges are not compared: a record given twice counts twice.
Expected<std::vector<Rating>> readRatings(const std::vector<std::string>& files) {
  std::vector<Rating> all;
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
      // The false turns exceptions off; a malformed line comes back as a discarded value, tested
      // next.
      Json j = Json::parse(line, nullptr, false);
      if (j.is_discarded()) return LoadError{where, "", "not a JSON record"};
      Expected<Rating> r = ratingFromJson(j, where);
      if (!r) return r.error();
      auto same = std::find_if(all.begin(), all.end(), [&](const Rating& x) {
        return x.level == r.value().level && x.persona == r.value().persona;
      });
      if (same == all.end())
        all.push_back(r.value());
      else
        same->merge(r.value());
    }
  }
  // Level order, then the order of the Persona enum; levels sharing an index keep the order in
  // which they were first read.
  std::stable_sort(all.begin(), all.end(), [](const Rating& a, const Rating& b) {
    if (a.index != b.index) return a.index < b.index;
    return static_cast<int>(a.persona) < static_cast<int>(b.persona);
  });
  return all;
}

// Either key may be absent, which leaves the defaults of Targets in place, but an unknown key is
// an error, so a misspelt one is not silently ignored. Rates are fractions with both ends allowed:
// 0.6, not 60. Level names are taken as written, without checking that such a level exists.
Expected<Targets> loadTargets(const std::string& file) {
  Expected<std::string> text = jsonread::readFile(file);
  if (!text) return text.error();
  Json j = Json::parse(text.value(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return LoadError{file, "", "not a JSON object"};
  Targets t;
  for (const auto& [key, value] : j.items()) {
    if (key == "persona") {
      if (!value.is_string() || !personaNamed(value.get<std::string>()))
        return LoadError{file, "persona", "one of " + personaList() + " is needed"};
      t.persona = *personaNamed(value.get<std::string>());
    } else if (key == "targets") {
      if (!value.is_object()) return LoadError{file, "targets", "an object is needed"};
      for (const auto& [level, rate] : value.items()) {
        if (!rate.is_number() || rate.get<double>() < 0 || rate.get<double>() > 1)
          return LoadError{file, "targets." + level, "a win rate from 0 to 1 is needed"};
        t.byLevel[level] = rate.get<double>();
      }
    } else {
      return LoadError{file, key, "unknown key"};
    }
  }
  return t;
}

}  // namespace mf::bots

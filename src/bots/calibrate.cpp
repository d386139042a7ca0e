// Calibration of the persona ladder from analytics logs; see calibrate.h.
//
// The model: every player plays like one persona of the ladder throughout, a player of
// persona s winning an attempt at level L with the rated win rate p(s, L), attempt after
// attempt. A player's whole log then has the likelihood prod_L p^wins (1 - p)^losses under
// each persona, and the share of players per persona is the mix that maximises the likelihood
// of all logs together (expectation-maximisation; the log-likelihood is concave in the mix,
// so the fit does not depend on where it starts). Retrying after a loss and quitting depend
// only on outcomes already seen, so they do not bias the fit.
#include "bots/calibrate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/json_read.h"
#include "engine/services/random.h"

namespace mf::bots {

using Json = nlohmann::json;

namespace {

constexpr std::size_t kMaxLineBytes = 64 * 1024;

std::string pct(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%5.1f", 100 * v);
  return buf;
}

}  // namespace

Expected<PlayerLog> readAnalyticsLog(const std::string& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found)
    return LoadError{file, "", "no such file"};
  if (ec) return LoadError{file, "", "cannot read file: " + ec.message()};
  if (status.type() != std::filesystem::file_type::regular)
    return LoadError{file, "", "not a regular file"};
  std::ifstream in(file, std::ios::binary);
  if (!in) return LoadError{file, "", "cannot open file"};

  PlayerLog log;
  log.file = file;
  std::string line;
  long lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const bool last = in.eof();  // the line had no newline after it
    const std::string where = file + ":" + std::to_string(lineNo);
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (line.size() > kMaxLineBytes)
      return LoadError{where, "",
                       "a line of " + std::to_string(line.size()) + " bytes is over the limit of " +
                           std::to_string(kMaxLineBytes)};
    jsonread::Fault fault;
    std::optional<Json> j = jsonread::parse(line, fault);
    if (!j) {
      if (last) {
        log.warnings.push_back(where + ": the last line is cut short (" + fault.message +
                               "); skipped");
        break;
      }
      return LoadError{where, "", "not a JSON event: " + fault.message};
    }
    if (!j->is_object()) return LoadError{where, "", "an event must be a JSON object"};
    if (!j->contains("event") || !(*j)["event"].is_string())
      return LoadError{where, "event", "the event's name is needed"};
    const std::string event = (*j)["event"].get<std::string>();
    if (event != "started" && event != "completed" && event != "failed") continue;
    if (!j->contains("params") || !(*j)["params"].is_object())
      return LoadError{where, "params", "an object with original_level_id is needed"};
    const Json& params = (*j)["params"];
    int scene = 0;
    if (!params.contains("original_level_id"))
      return LoadError{where, "params.original_level_id", "the level's scene number is needed"};
    if (auto f = jsonread::readInt(params["original_level_id"], "params.original_level_id", scene))
      return LoadError{where, f->keyPath, f->message};
    if (scene < kFirstLevelScene)
      return LoadError{where, "params.original_level_id",
                       "scene " + std::to_string(scene) +
                           " is not a level scene (levels start at " +
                           std::to_string(kFirstLevelScene) + ")"};
    PlayerLog::Level& l = log.levels[scene - kFirstLevelScene];
    if (event == "started")
      ++l.started;
    else if (event == "completed")
      ++l.wins;
    else
      ++l.losses;
  }
  if (in.bad()) return LoadError{file, "", "cannot read file"};
  return log;
}

namespace {

// Every player's log-likelihood under each persona: rows players, columns personas.
using Table = std::vector<std::vector<double>>;

// The same as likelihoods relative to the row's largest, with that largest apart: what the
// fit multiplies by the mix, without an exponential per step.
struct Likelihoods {
  Table relative;           // exp(loglik - top), 0 to 1
  std::vector<double> top;  // per row, the largest log-likelihood
};

Likelihoods likelihoodsOf(const Table& loglik) {
  Likelihoods l;
  for (const std::vector<double>& row : loglik) {
    const double top = *std::max_element(row.begin(), row.end());
    std::vector<double> rel;
    for (double v : row) rel.push_back(std::exp(v - top));
    l.relative.push_back(std::move(rel));
    l.top.push_back(top);
  }
  return l;
}

// One step of expectation-maximisation from `mix` to `next` for the players given (rows of the
// table, repeats allowed); returns the log-likelihood at `mix`.
double emStep(const Likelihoods& l, const std::vector<std::size_t>& players,
              const std::vector<double>& mix, std::vector<double>& next) {
  const std::size_t k = mix.size();
  std::fill(next.begin(), next.end(), 0.0);
  double loglik = 0;
  for (std::size_t i : players) {
    const std::vector<double>& rel = l.relative[i];
    double sum = 0;
    for (std::size_t s = 0; s < k; ++s) sum += mix[s] * rel[s];
    if (sum <= 0) return -1e300;
    loglik += std::log(sum) + l.top[i];
    for (std::size_t s = 0; s < k; ++s) next[s] += mix[s] * rel[s] / sum;
  }
  for (std::size_t s = 0; s < k; ++s) next[s] /= static_cast<double>(players.size());
  return loglik;
}

// The maximum-likelihood mix for the players given, started from `mix`; returns the rounds
// used. Each round takes two steps and then a longer one along the line they trace (squared
// extrapolation), kept only when it does better: plain steps crawl along a direction the logs
// hardly decide (two personas that win alike). It stops once a round adds almost nothing to
// the log-likelihood.
int fitMix(const Likelihoods& l, const std::vector<std::size_t>& players,
           std::vector<double>& mix) {
  const std::size_t k = mix.size();
  std::vector<double> one(k), two(k), jump(k), landed(k);
  constexpr int kMaxRounds = 5000;
  constexpr double kFloor = 1e-10;  // a share the jump would zero stays able to come back
  const double enough = 1e-9 * static_cast<double>(players.size());
  double before = -1e300;
  for (int round = 1; round <= kMaxRounds; ++round) {
    const double start = emStep(l, players, mix, one);
    if (start - before < enough) {
      mix = one;
      return round;
    }
    before = start;
    emStep(l, players, one, two);
    double rr = 0, vv = 0;
    for (std::size_t s = 0; s < k; ++s) {
      const double r = one[s] - mix[s], v = two[s] - 2 * one[s] + mix[s];
      rr += r * r;
      vv += v * v;
    }
    if (vv <= 0) {
      mix = two;
      continue;
    }
    const double alpha = std::min(-1.0, -std::sqrt(rr / vv));
    double total = 0;
    for (std::size_t s = 0; s < k; ++s) {
      const double r = one[s] - mix[s], v = two[s] - 2 * one[s] + mix[s];
      jump[s] = std::max(kFloor, mix[s] - 2 * alpha * r + alpha * alpha * v);
      total += jump[s];
    }
    for (double& j : jump) j /= total;
    const double there = emStep(l, players, jump, landed);
    mix = there >= start ? landed : two;
  }
  return kMaxRounds;
}

double mixLogLikelihood(const Likelihoods& l, const std::vector<double>& mix) {
  double total = 0;
  for (std::size_t i = 0; i < l.relative.size(); ++i) {
    double sum = 0;
    for (std::size_t s = 0; s < mix.size(); ++s) sum += mix[s] * l.relative[i][s];
    total += sum > 0 ? std::log(sum) + l.top[i] : -1e300;
  }
  return total;
}

double quantileOf(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const std::size_t lo = static_cast<std::size_t>(std::floor(at));
  const std::size_t hi = std::min(v.size() - 1, lo + 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

}  // namespace

Expected<Calibration> calibrate(const std::vector<PlayerLog>& logs,
                                const std::vector<Rating>& ratings, const CalibrateOptions& opt) {
  Calibration c;
  // The personas of the mix, in ladder order.
  c.personas = opt.personas;
  if (c.personas.empty())
    for (const Rating& r : ratings)
      if (std::find(c.personas.begin(), c.personas.end(), r.persona) == c.personas.end())
        c.personas.push_back(r.persona);
  std::sort(c.personas.begin(), c.personas.end());
  c.personas.erase(std::unique(c.personas.begin(), c.personas.end()), c.personas.end());
  const std::size_t k = c.personas.size();
  for (Persona p : c.personas)
    if (std::none_of(ratings.begin(), ratings.end(),
                     [&](const Rating& r) { return r.persona == p; }))
      return LoadError{"--ratings", "", std::string("no rating of the persona ") + personaName(p)};
  if (k == 0) return LoadError{"--ratings", "", "no ratings to fit to"};

  // Win rates per level index and persona, kept off 0 and 1 so that one surprising game
  // cannot rule a persona out.
  struct Rated {
    std::string level;
    std::vector<double> p;  // per persona of the mix; empty when one has no rating
  };
  std::map<int, Rated> rated;
  for (const Rating& r : ratings) {
    Rated& x = rated[r.index];
    x.level = r.level;
    const auto s = std::find(c.personas.begin(), c.personas.end(), r.persona) - c.personas.begin();
    if (static_cast<std::size_t>(s) >= k) continue;
    if (x.p.empty()) x.p.assign(k, -1);
    x.p[static_cast<std::size_t>(s)] = (r.wins + 0.5) / (r.games + 1.0);
  }
  auto fittedLevel = [&](int index) -> const Rated* {
    auto it = rated.find(index);
    if (it == rated.end() || it->second.p.empty()) return nullptr;
    for (double p : it->second.p)
      if (p < 0) return nullptr;
    return &it->second;
  };

  // Per level: the counts, and per player the log-likelihood under each persona.
  std::map<int, LevelFit> byLevel;
  Table loglik;
  std::vector<std::size_t> playerOf;  // table row -> log
  for (std::size_t i = 0; i < logs.size(); ++i) {
    std::vector<double> row(k, 0.0);
    bool any = false;
    for (const auto& [index, l] : logs[i].levels) {
      const Rated* x = fittedLevel(index);
      if (!rated.count(index)) {
        if (l.wins + l.losses > 0) c.unrated[index + kFirstLevelScene] += l.wins + l.losses;
        continue;
      }
      LevelFit& f = byLevel[index];
      f.level = rated[index].level;
      f.index = index;
      f.fitted = x != nullptr;
      f.started += l.started;
      f.attempts += l.wins + l.losses;
      f.wins += l.wins;
      if (l.wins + l.losses > 0) ++f.players;
      if (!x || l.wins + l.losses == 0) continue;
      any = true;
      for (std::size_t s = 0; s < k; ++s)
        row[s] += l.wins * std::log(x->p[s]) + l.losses * std::log(1 - x->p[s]);
    }
    if (!any) continue;
    loglik.push_back(std::move(row));
    playerOf.push_back(i);
  }
  if (loglik.empty())
    return LoadError{"calibrate", "",
                     "no finished attempt in the logs lies on a level rated for every persona"};
  c.players = static_cast<int>(loglik.size());

  const Likelihoods like = likelihoodsOf(loglik);
  std::vector<std::size_t> everyone(loglik.size());
  for (std::size_t i = 0; i < everyone.size(); ++i) everyone[i] = i;
  c.mix.assign(k, 1.0 / static_cast<double>(k));
  c.rounds = fitMix(like, everyone, c.mix);
  c.logLikelihood = mixLogLikelihood(like, c.mix);
  for (std::size_t s = 0; s < k; ++s) {
    double alone = 0;
    for (const std::vector<double>& row : loglik) alone += row[s];
    c.singleLogLikelihood.push_back(alone);
  }

  // Intervals: the fit again on players drawn with replacement.
  std::vector<std::vector<double>> draws(k);
  eng::Random rng(opt.seed);
  std::vector<std::size_t> sample(loglik.size());
  for (int b = 0; b < opt.bootstrap; ++b) {
    for (std::size_t& x : sample)
      x = static_cast<std::size_t>(rng.range(0, static_cast<int>(loglik.size())));
    // Started off the edges, so that a share the full fit put at zero can come back.
    std::vector<double> mix(k);
    for (std::size_t s = 0; s < k; ++s) mix[s] = 0.9 * c.mix[s] + 0.1 / static_cast<double>(k);
    fitMix(like, sample, mix);
    for (std::size_t s = 0; s < k; ++s) draws[s].push_back(mix[s]);
  }
  for (std::size_t s = 0; s < k; ++s)
    c.mixInterval.push_back(
        opt.bootstrap > 0 ? std::pair{quantileOf(draws[s], 0.025), quantileOf(draws[s], 0.975)}
                          : std::pair{c.mix[s], c.mix[s]});

  // Predicted wins per level: each player's attempts there, by the persona the player most
  // likely is under the fitted mix (the posterior), times that persona's win rate.
  std::map<int, double> expectedWins;
  for (std::size_t row = 0; row < loglik.size(); ++row) {
    std::vector<double> post(k);
    double sum = 0;
    for (std::size_t s = 0; s < k; ++s) {
      post[s] = c.mix[s] * like.relative[row][s];
      sum += post[s];
    }
    for (const auto& [index, l] : logs[playerOf[row]].levels) {
      const Rated* x = fittedLevel(index);
      if (!x) continue;
      for (std::size_t s = 0; s < k; ++s)
        expectedWins[index] += (l.wins + l.losses) * post[s] / sum * x->p[s];
    }
  }
  for (auto& [index, f] : byLevel) {
    if (f.attempts == 0) continue;
    f.observed = static_cast<double>(f.wins) / f.attempts;
    f.interval = wilsonInterval(f.wins, f.attempts);
    f.predicted = expectedWins[index] / f.attempts;
    if (f.fitted) c.attempts += f.attempts;
    c.levels.push_back(f);
  }

  // Personas the played levels hardly tell apart: the logs cannot decide their split.
  constexpr double kAlike = 0.05;
  for (std::size_t a = 0; a < k; ++a)
    for (std::size_t b = a + 1; b < k; ++b) {
      double apart = 0;
      for (const LevelFit& f : c.levels)
        if (const Rated* x = f.fitted ? fittedLevel(f.index) : nullptr)
          apart = std::max(apart, std::fabs(x->p[a] - x->p[b]));
      if (apart < kAlike) c.alike.push_back({c.personas[a], c.personas[b]});
    }
  return c;
}

std::string calibrationText(const Calibration& c) {
  std::ostringstream s;
  char buf[256];
  s << "calibrate: " << c.players << " players, " << c.attempts
    << " finished attempts on the fitted levels\n";
  std::snprintf(buf, sizeof buf,
                "mix of personas that best predicts them (95 %% interval over players, "
                "log-likelihood %.1f, %d rounds):\n",
                c.logLikelihood, c.rounds);
  s << buf;
  for (std::size_t i = 0; i < c.personas.size(); ++i) {
    std::snprintf(buf, sizeof buf, "  %-8s %s %%  [%s, %s]\n", personaName(c.personas[i]),
                  pct(c.mix[i]).c_str(), pct(c.mixInterval[i].first).c_str(),
                  pct(c.mixInterval[i].second).c_str());
    s << buf;
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < c.singleLogLikelihood.size(); ++i)
    if (c.singleLogLikelihood[i] > c.singleLogLikelihood[best]) best = i;
  if (!c.singleLogLikelihood.empty()) {
    std::snprintf(buf, sizeof buf,
                  "one persona for every player: best %s (log-likelihood %.1f, the mix %+.1f)\n",
                  personaName(c.personas[best]), c.singleLogLikelihood[best],
                  c.logLikelihood - c.singleLogLikelihood[best]);
    s << buf;
  }
  s << "level      players  started attempts   pass %  95 % interval   predicted  points\n";
  int fitted = 0, inside = 0;
  double absError = 0, worst = -1;
  std::string worstLevel;
  for (const LevelFit& f : c.levels) {
    if (!f.fitted) {
      std::snprintf(buf, sizeof buf,
                    "%-10s %7d %8d %8d   %s  [%s, %s]   not rated for every persona\n",
                    f.level.c_str(), f.players, f.started, f.attempts, pct(f.observed).c_str(),
                    pct(f.interval.first).c_str(), pct(f.interval.second).c_str());
      s << buf;
      continue;
    }
    const bool in =
        f.predicted >= f.interval.first - 1e-9 && f.predicted <= f.interval.second + 1e-9;
    ++fitted;
    if (in) ++inside;
    const double err = f.predicted - f.observed;
    absError += std::fabs(err);
    if (std::fabs(err) > worst) {
      worst = std::fabs(err);
      worstLevel = f.level;
    }
    std::snprintf(buf, sizeof buf, "%-10s %7d %8d %8d   %s  [%s, %s]   %s   %+6.1f%s\n",
                  f.level.c_str(), f.players, f.started, f.attempts, pct(f.observed).c_str(),
                  pct(f.interval.first).c_str(), pct(f.interval.second).c_str(),
                  pct(f.predicted).c_str(), 100 * err, in ? "" : "  outside the interval");
    s << buf;
  }
  if (fitted > 0) {
    std::snprintf(buf, sizeof buf,
                  "predicted within the observed interval on %d of %d levels; mean error %.1f "
                  "points, largest %.1f (%s)\n",
                  inside, fitted, 100 * absError / fitted, 100 * worst, worstLevel.c_str());
    s << buf;
  }
  for (const auto& [a, b] : c.alike) {
    std::snprintf(buf, sizeof buf,
                  "%s and %s win within 5 points of each other on every level played: the logs "
                  "cannot decide their split, only their sum\n",
                  personaName(a), personaName(b));
    s << buf;
  }
  for (const auto& [scene, attempts] : c.unrated) {
    std::snprintf(buf, sizeof buf,
                  "scene %d: %d finished attempts of a level the ratings do not hold; left out\n",
                  scene, attempts);
    s << buf;
  }
  return s.str();
}

}  // namespace mf::bots

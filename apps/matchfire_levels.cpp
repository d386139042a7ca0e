// matchfire-levels: the level designer's tool. `check` (the default) checks a build list, every
// level it names and the level table beside it; `rate` plays seeded games of every level with
// bot personas and reports their win rates; `plot` draws the report picture from ratings;
// `stars` sets the star thresholds from ratings; `generate` makes levels for a target win rate;
// `calibrate` fits the persona mix to players' analytics logs.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "board/level_data.h"
#include "board/level_file.h"
#include "board/load_error.h"
#include "bots/calibrate.h"
#include "bots/generate.h"
#include "bots/level_rules.h"
#include "bots/rating.h"
#include "bots/stars.h"
#include "cli/cli.h"

namespace {

// The source folder is compiled in, when the build defines it, and wins if its build.json is
// really there. Otherwise the path is relative, so the result depends on the folder the tool is
// started from. The returned path isn't tested: a missing file shows up as a load error in
// checkBuild or loadLevels.
std::filesystem::path defaultBuildList() {
#ifdef MATCHFIRE_SOURCE_DIR
  const std::filesystem::path shipped = std::filesystem::path(MATCHFIRE_SOURCE_DIR) / "levels";
  // The error_code overload keeps an unreadable folder from throwing. A failed test just falls
  // through to the relative path.
  std::error_code ec;
  if (std::filesystem::is_regular_file(shipped / "build.json", ec)) return shipped / "build.json";
#endif
  return std::filesystem::path("levels") / "build.json";
}

// Goals print as colour, "x", count: colour 0 with goal 10 and colour 2 with goal 5 give "goals
// 0x10 2x5".
std::string goalsText(const mf::LevelMission& m) {
  if (m.matchGoals.empty()) return "no goals";
  std::string s = "goals";
  for (const mf::LevelGoal& g : m.matchGoals)
    s += " " + std::to_string(g.colorNumber) + "x" + std::to_string(g.goal);
  return s;
}

// The table row of a level must say what the level's first mission says, since the remote
// override writes the row into that mission.
std::vector<std::string> rowFaults(const mf::LevelData& row, const mf::LevelMission& m) {
  // Faults are collected rather than returned at the first one, so a row that differs in several
  // fields gets a line for each.
  std::vector<std::string> faults;
  if (row.moveCount != m.moveCount)
    faults.push_back("moveCount " + std::to_string(row.moveCount) + " differs from the mission's " +
                     std::to_string(m.moveCount));
  if (row.colorCount != m.colorCount)
    faults.push_back("colorCount " + std::to_string(row.colorCount) +
                     " differs from the mission's " + std::to_string(m.colorCount));
  // The size test comes first and guards the loop: with unequal sizes `same` starts false and no
  // index is read, so matchGoals[i] is never out of range. Goals are compared by position, so the
  // same goals in another order count as different.
  bool same = row.matchTargets.size() == m.matchGoals.size();
  for (std::size_t i = 0; same && i < row.matchTargets.size(); ++i)
    same = row.matchTargets[i].colorNumber == m.matchGoals[i].colorNumber &&
           row.matchTargets[i].goal == m.matchGoals[i].goal;
  if (!same) faults.push_back("matchTargets differ from the mission's goals");
  return faults;
}

// The star thresholds beside the build list, when it has a stars file: every level has its
// thresholds, within the moves the level gives. Prints one line per fault; returns their count.
int checkStars(const mf::BuildList& b) {
  const std::filesystem::path path = b.dir / mf::kStarsFileName;
  std::error_code ec;
  // The stars file is optional, so its absence is no fault and adds nothing to the count.
  if (!std::filesystem::is_regular_file(path, ec)) return 0;
  mf::Expected<mf::StarsFile> stars = mf::loadStars(path, b.levels);
  // A file that can't be loaded counts as one fault, since there are no thresholds left to
  // compare.
  if (!stars) {
    std::printf("%s\n", stars.error().toString().c_str());
    return 1;
  }
  int errors = 0;
  for (const mf::LevelFile& level : b.files) {
    auto it = stars.value().levels.find(level.name);
    if (it == stars.value().levels.end()) {
      std::printf("%s: levels: no star thresholds for %s\n", path.string().c_str(),
                  level.name.c_str());
      ++errors;
      continue;
    }
    // The limit comes from the mission picked by levelNumber, the same one checkBuild calls
    // `played`, not from the first mission.
    const int moves = level.missions[static_cast<std::size_t>(level.levelNumber)].moveCount;
    // Equality passes: with 20 moves given, a two-star threshold of 20 can still be met on the
    // last move, while 21 is a fault. The level after a fault is still checked.
    if (it->second.two > moves) {
      std::printf("%s: levels.%s.two: %d moves for two stars, the level gives %d\n",
                  path.string().c_str(), level.name.c_str(), it->second.two, moves);
      ++errors;
    }
  }
  return errors;
}

// Checks a build list, every level it names, the table and the star thresholds beside it;
// prints one line per level or fault. Exit 0 when all is well, 2 otherwise.
int checkBuild(const std::filesystem::path& buildPath) {
  // Just the names are read here, not the levels. loadBuildList, which the other commands use,
  // gives back a single error, while this check wants one for each broken level.
  mf::Expected<std::vector<std::string>> names = mf::loadBuildNames(buildPath);
  if (!names) {
    std::printf("%s\n", names.error().toString().c_str());
    return 2;
  }
  // Every level is loaded, so that one run reports the faults of all of them.
  mf::BuildList b;
  // Level names, the table and the stars file are all resolved against the build list's own
  // folder, so the check doesn't depend on the working directory.
  b.dir = buildPath.parent_path();
  int errors = 0;
  for (const std::string& name : names.value()) {
    mf::Expected<mf::LevelFile> level = mf::loadLevelFile(b.dir / name);
    if (!level) {
      std::printf("%s\n", level.error().toString().c_str());
      ++errors;
      continue;
    }
    // The name comes from the build list, so later messages and the lookup in checkStars use the
    // spelling the designer wrote there.
    level.value().name = name;
    // levels and files grow together, so index i means the same level in both. A level that failed
    // to load is in neither.
    b.levels.push_back(name);
    b.files.push_back(std::move(level.value()));
  }
  // The check stops here because table rows are matched to levels by position. With one level left
  // out, the rows after it would be compared with the wrong levels and give false faults.
  if (errors > 0) return 2;

  const std::filesystem::path tablePath = b.dir / "table.json";
  // File names are printed as the errors print them: control bytes and broken UTF-8 escaped.
  const std::string tableName = mf::printableText(tablePath.string());
  mf::Expected<mf::LevelDataSO> table = mf::loadLevelTable(tablePath);
  // A table that can't be loaded is counted, but the run goes on: the stars and the levels' own
  // goals can be checked without it.
  if (!table) {
    std::printf("%s\n", table.error().toString().c_str());
    // Nothing returns here either, since the rows that do have a level are still worth comparing.
    // With 9 rows for 10 levels, the first 9 are compared and the tenth level skips that step.
    ++errors;
  } else if (table.value().levelDatas.size() != b.files.size()) {
    std::printf("%s: levelDatas: %zu rows for %zu levels\n", tableName.c_str(),
                table.value().levelDatas.size(), b.files.size());
    ++errors;
  }

  errors += checkStars(b);

  for (std::size_t i = 0; i < b.files.size(); ++i) {
    const mf::LevelFile& level = b.files[i];
    // Two missions matter below: the one at levelNumber is reported as what is played, while the
    // table row is compared with the first one.
    const mf::LevelMission& played = level.missions[level.levelNumber];
    const std::string shown = mf::printableText(level.name);
    // `ok` belongs to this level and decides whether its summary line is printed; `errors` runs
    // over the whole build and decides the exit code. A fault has to change both.
    bool ok = true;
    // Both tests are needed: the first keeps value() from being read on a failed load, the second
    // covers a table with fewer rows than levels.
    if (table && i < table.value().levelDatas.size()) {
      for (const std::string& f : rowFaults(table.value().levelDatas[i], level.missions.front())) {
        std::printf("%s: levelDatas[%zu]: %s (%s)\n", tableName.c_str(), i, f.c_str(),
                    shown.c_str());
        ++errors;
        ok = false;
      }
    }
    // New matches only ever take colours below colorCount: a goal of any other colour could
    // not be counted down once the starting matches of that colour are gone.
    for (std::size_t mi = 0; mi < level.missions.size(); ++mi) {
      const mf::LevelMission& m = level.missions[mi];
      for (std::size_t gi = 0; gi < m.matchGoals.size(); ++gi) {
        const int c = m.matchGoals[gi].colorNumber;
        // Colours count from 0, so with colorCount 4 the valid goals are 0 to 3, and a goal of
        // colour 4 is a fault.
        if (c < m.colorCount) continue;
        std::printf(
            "%s: missions[%zu].matchGoals[%zu].colorNumber: colour %d is not among the "
            "level's %d colours (0 to %d)\n",
            shown.c_str(), mi, gi, c, m.colorCount, m.colorCount - 1);
        ++errors;
        ok = false;
      }
    }
    // New matches take colour numbers below colorCount, so the board should show exactly those.
    std::set<int> colours;
    for (const mf::LevelCell& c : level.cells) colours.insert(c.colorNumber);
    // The count alone is not enough: a board showing colours 0, 1 and 3 has three colours as a
    // mission of 3 asks, yet colour 3 is outside 0 to 2. The largest value in the sorted set
    // catches that. This is a warning, so it leaves `ok` and `errors` alone and the level may
    // still be reported as ok.
    if (static_cast<int>(colours.size()) != played.colorCount ||
        *colours.rbegin() >= played.colorCount)
      std::printf("%s: warning: the board shows %zu colours, the mission plays %d\n", shown.c_str(),
                  colours.size(), played.colorCount);
    if (ok)
      std::printf("%s: ok, %d rows, %d colours, %d moves, %s\n", shown.c_str(), level.rows,
                  played.colorCount, played.moveCount, goalsText(played).c_str());
  }
  return errors == 0 ? 0 : 2;
}

// ---- rate, plot, generate: thin entries over the rating and generator in src/bots/.

// The level list of a build, or the fault that kept it from loading.
std::optional<mf::BuildList> loadLevels(const std::string& named) {
  // An empty string means that no build list was given on the command line, and picks the default
  // one.
  const std::filesystem::path path =
      named.empty() ? defaultBuildList() : std::filesystem::path(named);
  mf::Expected<mf::BuildList> b = mf::loadBuildList(path);
  if (!b) {
    // The error goes to stderr, unlike checkBuild's faults on stdout, because `rate` may be
    // sending its JSON lines to stdout.
    std::cerr << b.error().toString() << "\n";
    return std::nullopt;
  }
  return b.value();
}

// "a,b,c" as its parts ("" gives one empty part, which the callers refuse).
std::vector<std::string> splitCommas(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The test is <= so that a trailing comma still yields its empty last part. For "a," the first
  // round takes "a" and sets start to 2, which equals the size; the second adds "" and sets start
  // to 3, which ends the loop.
  while (start <= list.size()) {
    // find gives npos when no comma is left; the min turns that into the end of the text, so the
    // last part needs no case of its own and `end + 1` can't wrap around.
    const std::size_t end = std::min(list.find(',', start), list.size());
    out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Makes the folder the files go into (and its parents), or says why it cannot.
bool makeFolder(const std::string& dir) {
  std::error_code ec;
  // A folder that already exists is no error here, so the same --out can be used again. The test
  // after it makes sure the path really is a folder.
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    std::cerr << "matchfire-levels: --out: cannot make the folder \"" << mf::printableText(dir)
              << "\"" << (ec ? ": " + ec.message() : "") << "\n";
    return false;
  }
  return true;
}

// The order of the list is kept. One unknown name, or an empty part as in "random,,greedy",
// refuses the whole list after a message, so callers just return the usage exit code.
std::optional<std::vector<mf::bots::Persona>> personasNamed(const std::string& list) {
  std::vector<mf::bots::Persona> out;
  for (const std::string& name : splitCommas(list)) {
    std::optional<mf::bots::Persona> p = mf::bots::personaNamed(name);
    if (!p) {
      std::cerr << "matchfire-levels: --personas: \"" << name << "\" is not a persona ("
                << mf::bots::personaList() << ")\n";
      return std::nullopt;
    }
    out.push_back(*p);
  }
  return out;
}

// Writes the whole text or nothing: into a temporary beside the file, then renamed over it, so
// a run killed while writing (a cluster task cancelled, a full disk) never leaves half a file
// that a later merge would read as whole.
bool writeText(const std::string& file, const std::string& text) {
  // The temporary sits in the same folder as the target because a rename can't cross file systems.
  // The process id keeps two runs that write the same file from sharing one temporary.
  const std::string temp = file + ".tmp" + std::to_string(getpid());
  // Cleared first, so that a value found after the writing comes from this write and not from an
  // earlier call.
  errno = 0;
  std::ofstream f(temp, std::ios::binary);
  f << text;
  // Closing before the stream is tested flushes the buffer, so a disk that fills up at the last
  // moment sets the fail state and stops the rename.
  f.close();
  // Saved at once, since the file system calls below may change errno.
  const int err = errno;
  std::error_code ec;
  // The old file stays untouched until this rename, and a failed stream never gets here.
  if (f) std::filesystem::rename(temp, file, ec);
  if (!f || ec) {
    // The temporary is removed on either failure, so no stray .tmp file is left beside the output.
    std::filesystem::remove(temp, ec);
    const std::string why = !f && err != 0 ? ": " + std::generic_category().message(err)
                            : ec           ? ": " + ec.message()
                                           : "";
    std::cerr << "matchfire-levels: cannot write " << mf::printableText(file) << why << "\n";
    return false;
  }
  return true;
}

// Tests, before any game is played, that an output file given as `option` can be made: its
// folder exists and takes new files, and the file itself is no folder. False after one line.
bool writableOutput(const std::string& option, const std::optional<std::string>& file) {
  // An option that was not given has nothing to test and counts as writable, so callers can pass
  // their optional straight in.
  if (!file) return true;
  namespace fs = std::filesystem;
  const fs::path p(*file);
  // A bare file name such as "out.jsonl" has an empty parent path, which means the current folder.
  const fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  std::error_code ec;
  std::string why;
  // The first fault found is the one reported. Write permission is asked of the folder, not of the
  // file, because writeText creates a temporary there and renames it, which needs rights on the
  // folder.
  if (!fs::is_directory(dir, ec))
    why = "the folder " + dir.string() + " does not exist";
  else if (fs::is_directory(p, ec))
    why = *file + " is a folder";
  else if (::access(dir.c_str(), W_OK) != 0)
    why = "the folder " + dir.string() + " is not writable";
  if (why.empty()) return true;
  std::cerr << "matchfire-levels: " << option << ": " << mf::printableText(why) << "\n";
  return false;
}

// "rate: 4200/80000 games (5 %), 3.1 s" on one line that keeps being rewritten.
mf::bots::Progress progressLine(std::chrono::steady_clock::time_point start) {
  // `start` is captured by value because the returned function outlives this call.
  return [start](long done, long total) {
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The carriage return goes back to the start of the line without a new one, so the next call
    // overwrites it. With 4200 of 80000 done the whole-number division gives 5; a total of 0 shows
    // 100 and avoids a division by zero.
    std::fprintf(stderr, "\rrate: %ld/%ld games (%ld %%), %.1f s", done, total,
                 total > 0 ? done * 100 / total : 100, s);
    // The line is ended at the last game, so that the summary doesn't start on top of it.
    if (done >= total) std::fprintf(stderr, "\n");
  };
}

// The designer's table on stderr: one line per level and persona, then one line per broken
// rule of the level set.
void printSummary(const std::vector<mf::bots::Rating>& ratings, const mf::bots::Targets* targets) {
  for (const mf::bots::Rating& r : ratings) {
    // The bounds are fractions like the win rate, and are multiplied by 100 for the table.
    const auto [lo, hi] = r.interval();
    std::fprintf(stderr, "%-10s %-8s win %5.1f %% [%5.1f, %5.1f]",
                 mf::printableText(r.level).c_str(), mf::bots::personaName(r.persona),
                 100 * r.winRate(), 100 * lo, 100 * hi);
    std::fprintf(stderr, "  moves %d: on wins median %d, best 5 %% %d", r.moves,
                 mf::bots::medianMovesUsedOnWins(r), r.bestMovesUsed());
    // The helper takes a list of ratings; passing this one alone gives the figure for one level
    // and persona. The part is left out of the line when there is no value.
    if (std::optional<int> p95 = mf::bots::selfBurnSecondsAt({&r}, 0.95))
      std::fprintf(stderr, ", self-burn 95 %% within %d s", *p95);
    // A target holds for one persona, so it is shown beside that persona's rows and not the
    // others. The signed figure is the win rate minus the target: 47 % against a target of 50 %
    // prints -3.0.
    if (targets && targets->persona == r.persona) {
      auto t = targets->byLevel.find(r.level);
      if (t != targets->byLevel.end())
        std::fprintf(stderr, "  target %5.1f %% (%+5.1f)", 100 * t->second,
                     100 * (r.winRate() - t->second));
    }
    std::fprintf(stderr, "  self-burn in %d games (long in %d), shuffles %lld\n",
                 r.gamesWithSelfBurn, r.longSelfBurns, static_cast<long long>(r.shuffles));
  }
  // The rules look at the whole set of ratings, so they come after the rows. `targets` may be null
  // here, and is passed on as it is.
  for (const std::string& line : mf::bots::ruleLines(mf::bots::checkRules(ratings, targets)))
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::optional<mf::bots::Targets> targetsFor(const std::optional<std::string>& named,
                                            const std::filesystem::path& levelsDir, bool& failed) {
  // An empty result can mean two things: no targets to use, or a file that failed to load.
  // `failed` tells them apart, so callers must test it before they go on without targets.
  failed = false;
  std::filesystem::path file = named ? std::filesystem::path(*named) : levelsDir / "targets.json";
  std::error_code ec;
  // A missing default file is fine, but a file the user named is always loaded, so that a mistyped
  // path is reported instead of ignored.
  if (!named && !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  mf::Expected<mf::bots::Targets> t = mf::bots::loadTargets(file.string());
  if (!t) {
    std::cerr << t.error().toString() << "\n";
    failed = true;
    return std::nullopt;
  }
  return t.value();
}

// The numbers are 64-bit because the command line reads them so; runRate narrows them after their
// ranges have been checked. The defaults here are repeated by hand in the help texts in main, so a
// change has to be made in both.
struct RateArgs {
  std::string build;
  std::int64_t games = 1000;
  std::int64_t firstGame = 0;
  std::int64_t seed = 1;
  int workers = 0;
  std::string personas = "random,greedy";
  std::optional<std::string> out, report, targets;
  std::string only;  // level file names, comma-separated
};

// All input, targets and output paths are checked before the first game, so a long run doesn't end
// in an error that could have been seen at the start. Exit 2 stands for a failed file, kExitUsage
// for a wrong option.
int runRate(const RateArgs& a) {
  std::optional<mf::BuildList> b = loadLevels(a.build);
  if (!b) return 2;
  std::optional<std::vector<mf::bots::Persona>> personas = personasNamed(a.personas);
  if (!personas) return cli::kExitUsage;
  bool targetsFailed = false;
  std::optional<mf::bots::Targets> targets = targetsFor(a.targets, b->dir, targetsFailed);
  if (targetsFailed) return 2;
  if (!writableOutput("--out", a.out) || !writableOutput("--report", a.report)) return 2;
  std::vector<mf::LevelFile> levels = b->files;
  std::vector<int> indices;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // `levels` is a copy, so its names can be set without changing the build list. files and
    // levels of the list are matched by index.
    levels[i].name = b->levels[i];
    indices.push_back(static_cast<int>(i));
  }
  mf::bots::RateOptions opt;
  opt.personas = *personas;
  // The option ranges in main make these casts exact: games and firstGame stay at or below
  // 1000000000, which fits an int, and the largest seed, 4294967295, just fits 32 unsigned bits.
  opt.games = static_cast<int>(a.games);
  opt.firstGame = static_cast<int>(a.firstGame);
  opt.seed = static_cast<std::uint32_t>(a.seed);
  opt.workers = a.workers;
  // This count serves the closing line alone; rateLevels gets opt.workers as given, with 0 for
  // every core. hardware_concurrency may return 0 when it can't tell, hence the floor of 1.
  const unsigned cores = opt.workers > 0 ? static_cast<unsigned>(opt.workers)
                                         : std::max(1u, std::thread::hardware_concurrency());
  // One start time serves both the progress line and the total, so the two agree.
  const auto start = std::chrono::steady_clock::now();
  std::vector<mf::bots::Rating> ratings = mf::bots::rateLevels(levels, opt, progressLine(start));
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // One JSON object per line, so the files can be read back by `plot`, `merge`, `stars` and
  // `calibrate`.
  std::string lines;
  for (const mf::bots::Rating& r : ratings) lines += mf::bots::toJson(r).dump() + "\n";
  // Ratings are written before the report, so a picture that can't be written doesn't cost the
  // games already played. Stdout carries nothing but these lines, as the progress and summary go
  // to stderr.
  if (a.out) {
    if (!writeText(*a.out, lines)) return 2;
  } else {
    std::cout << lines;
  }
  if (a.report &&
      !writeText(*a.report, mf::bots::reportSvg(ratings, targets ? &*targets : nullptr)))
    return 2;
  printSummary(ratings, targets ? &*targets : nullptr);
  std::fprintf(stderr, "rate: %zu levels x %zu personas x %lld games in %.1f s on %u workers\n",
               levels.size(), opt.personas.size(), static_cast<long long>(a.games), wall, cores);
  return 0;
}

struct PlotArgs {
  std::vector<std::string> ratings;
  std::optional<std::string> report;
  std::optional<std::string> targets;
  bool curve = false;
};

int runPlot(const PlotArgs& a) {
  // Without either option the command would have no result to give, so this is a usage error and
  // nothing is read.
  if (!a.report && !a.curve) {
    std::cerr << "matchfire-levels: plot: give --report FILE.svg, --curve or both\n";
    return cli::kExitUsage;
  }
  if (!writableOutput("--report", a.report)) return 2;
  mf::Expected<std::vector<mf::bots::Rating>> ratings = mf::bots::readRatings(a.ratings);
  if (!ratings) {
    std::cerr << ratings.error().toString() << "\n";
    return 2;
  }
  bool targetsFailed = false;
  // targetsFor is called just for a named file: ratings come without a build folder, so there is
  // no default place to look, and the empty path passed is never used.
  const std::optional<mf::bots::Targets> targets =
      a.targets ? targetsFor(a.targets, {}, targetsFailed) : std::nullopt;
  if (targetsFailed) return 2;
  const mf::bots::Targets* t = targets ? &*targets : nullptr;
  // The picture goes first, so when it can't be written the command ends without printing a curve.
  if (a.report && !writeText(*a.report, mf::bots::reportSvg(ratings.value(), t))) return 2;
  if (a.curve) std::cout << mf::bots::curveTable(ratings.value(), t);
  printSummary(ratings.value(), t);
  return 0;
}

struct CalibrateArgs {
  std::vector<std::string> logs;
  std::vector<std::string> ratings;
  std::string personas;
  std::int64_t bootstrap = 200, seed = 1;
};

// The log files named: a folder stands for every .jsonl file in it, in name order.
std::optional<std::vector<std::string>> logFiles(const std::vector<std::string>& named) {
  std::vector<std::string> out;
  for (const std::string& n : named) {
    std::error_code ec;
    // Anything that is not a folder is passed on as a file, even a path that doesn't exist;
    // reading it then reports the fault.
    if (!std::filesystem::is_directory(n, ec)) {
      out.push_back(n);
      continue;
    }
    std::vector<std::string> inside;
    for (const auto& e : std::filesystem::directory_iterator(n, ec))
      if (e.path().extension() == ".jsonl") inside.push_back(e.path().string());
    // Tested before the empty case, so that a folder that couldn't be opened isn't reported as one
    // without logs.
    if (ec) {
      std::cerr << n << ": cannot read the folder: " << ec.message() << "\n";
      return std::nullopt;
    }
    if (inside.empty()) {
      std::cerr << n << ": the folder holds no .jsonl log\n";
      return std::nullopt;
    }
    // A folder is listed in no set order, so sorting gives the same log order on every machine.
    // The paths named on the command line keep their own order around it.
    std::sort(inside.begin(), inside.end());
    out.insert(out.end(), inside.begin(), inside.end());
  }
  return out;
}

int runCalibrate(const CalibrateArgs& a) {
  mf::Expected<std::vector<mf::bots::Rating>> ratings = mf::bots::readRatings(a.ratings);
  if (!ratings) {
    std::cerr << ratings.error().toString() << "\n";
    return 2;
  }
  mf::bots::CalibrateOptions opt;
  // With no personas named, CalibrateOptions keeps its own default mix.
  if (!a.personas.empty()) {
    std::optional<std::vector<mf::bots::Persona>> personas = personasNamed(a.personas);
    if (!personas) return cli::kExitUsage;
    opt.personas = *personas;
  }
  opt.bootstrap = static_cast<int>(a.bootstrap);
  opt.seed = static_cast<std::uint32_t>(a.seed);
  std::optional<std::vector<std::string>> files = logFiles(a.logs);
  if (!files) return 2;
  std::vector<mf::bots::PlayerLog> logs;
  for (const std::string& file : *files) {
    mf::Expected<mf::bots::PlayerLog> log = mf::bots::readAnalyticsLog(file);
    // One unreadable log ends the command, while warnings inside a readable log are printed and
    // its data still counts.
    if (!log) {
      std::cerr << log.error().toString() << "\n";
      return 2;
    }
    for (const std::string& w : log.value().warnings)
      std::cerr << "calibrate: warning: " << w << "\n";
    logs.push_back(std::move(log.value()));
  }
  mf::Expected<mf::bots::Calibration> c = mf::bots::calibrate(logs, ratings.value(), opt);
  if (!c) {
    std::cerr << c.error().toString() << "\n";
    return 2;
  }
  std::cout << "calibrate: " << logs.size() << " logs read\n"
            << mf::bots::calibrationText(c.value());
  return 0;
}

struct MergeArgs {
  std::vector<std::string> parts;
  std::int64_t games = 0;
  std::int64_t firstGame = 0;
  std::string out;
  std::optional<std::string> report, targets;
};

// Parts of one rating (slices of its games, rated apart) merged into the ratings file and the
// report that one run over all the games would write, refused when a slice is missing, rated
// twice or of another seed.
int runMerge(const MergeArgs& a) {
  // Raw records are read here rather than ratings, because sliceProblems has to compare the parts
  // before they are joined.
  mf::Expected<std::vector<mf::bots::RatingRecord>> records = mf::bots::readRatingRecords(a.parts);
  if (!records) {
    std::cerr << records.error().toString() << "\n";
    return 2;
  }
  // This comes before any merging or writing, so a refused merge leaves an existing output file as
  // it was. It ends with exit 1, while files that can't be read end with 2.
  const std::vector<std::string> problems = mf::bots::sliceProblems(
      records.value(), static_cast<int>(a.firstGame), static_cast<int>(a.games));
  if (!problems.empty()) {
    for (const std::string& p : problems) std::cerr << "merge: " << mf::printableText(p) << "\n";
    // The last game is first + games - 1: a start of 0 and 1000 games print as "0 to 999".
    std::cerr << "merge: the parts are not games " << a.firstGame << " to "
              << a.firstGame + a.games - 1 << " exactly once; nothing written\n";
    return 1;
  }
  bool targetsFailed = false;
  const std::optional<mf::bots::Targets> targets =
      a.targets ? targetsFor(a.targets, {}, targetsFailed) : std::nullopt;
  if (targetsFailed) return 2;
  mf::Expected<std::vector<mf::bots::Rating>> mergedOr = mf::bots::mergeRecords(records.value());
  if (!mergedOr) {
    std::cerr << mergedOr.error().toString() << "\n";
    return 2;
  }
  const std::vector<mf::bots::Rating>& merged = mergedOr.value();
  std::string lines;
  for (const mf::bots::Rating& r : merged) lines += mf::bots::toJson(r).dump() + "\n";
  if (!writeText(a.out, lines)) return 2;
  if (a.report && !writeText(*a.report, mf::bots::reportSvg(merged, targets ? &*targets : nullptr)))
    return 2;
  std::fprintf(stderr, "merge: %zu parts, %zu ratings of %lld games each into %s\n", a.parts.size(),
               merged.size(), static_cast<long long>(a.games), mf::printableText(a.out).c_str());
  return 0;
}

struct StarsArgs {
  std::string build;
  std::vector<std::string> ratings;
  std::optional<std::string> out;
};

// Writes the star thresholds of every level of the build from its ratings.
int runStars(const StarsArgs& a) {
  std::optional<mf::BuildList> b = loadLevels(a.build);
  if (!b) return 2;
  mf::Expected<std::vector<mf::bots::Rating>> ratings = mf::bots::readRatings(a.ratings);
  if (!ratings) {
    std::cerr << ratings.error().toString() << "\n";
    return 2;
  }
  // The thresholds are made from all ratings given, and then matched to the build list in both
  // directions: entries for levels not in the list are dropped, and levels without an entry are
  // counted.
  mf::StarsFile stars = mf::bots::starsFromRatingSet(ratings.value());
  for (auto it = stars.levels.begin(); it != stars.levels.end();) {
    if (std::find(b->levels.begin(), b->levels.end(), it->first) == b->levels.end()) {
      std::cerr << "matchfire-levels: stars: " << it->first
                << " is rated but not in the build list; left out\n";
      // Erasing makes the current iterator invalid, so the loop goes on from the one erase returns
      // and steps forward by itself only in the other branch.
      it = stars.levels.erase(it);
    } else {
      ++it;
    }
  }
  int missing = 0;
  for (const std::string& name : b->levels)
    if (!stars.levels.count(name)) {
      std::cerr << "matchfire-levels: stars: no rating with a win for " << name << "\n";
      ++missing;
    }
  // The default is the same path that checkStars reads, so a later `check` tests these thresholds.
  const std::string file = a.out ? *a.out : (b->dir / mf::kStarsFileName).string();
  // The file is written even when some levels have no thresholds; exit 1 then tells a script that
  // it is incomplete, and `check` will name the same levels.
  if (!writeText(file, mf::starsText(stars, b->levels))) return 2;
  std::fprintf(stderr, "stars: wrote %s (%zu levels; %s)\n", file.c_str(), stars.levels.size(),
               stars.rule.c_str());
  return missing == 0 ? 0 : 1;
}

// Defaults for one level or a whole plan. A value alone can't show whether the user typed it or it
// is the default, which matters when a plan has options of its own; `given` records that.
struct GenerateArgs {
  std::optional<std::string> plan;
  std::string out = ".";
  std::string name = "generated.json";
  std::int64_t rows = 8, colours = 4;
  std::string goals = "10";
  double target = 0.5;
  std::string persona = "random", strong = "greedy";
  double band = 0.05, fairRate = 0.97;
  std::int64_t probeGames = 200, games = 400, maxMoves = 45, candidates = 6, seed = 1;
  // Three states: on, off, or not given, in which case the recipe is left without a choice.
  std::optional<bool> otoControl;
  int workers = 0;
  std::set<std::string> given;  // the options named on the command line
};

std::optional<std::vector<int>> goalCounts(const std::string& list) {
  std::vector<int> out;
  for (const std::string& part : splitCommas(list)) {
    // The whole list is refused when one part is no number from 1 to 999, so "10,8" gives 10 and
    // 8, while "10,0" gives nothing.
    std::optional<std::int64_t> v = cli::parseInt(part, 1, 999);
    if (!v) return std::nullopt;
    out.push_back(static_cast<int>(*v));
  }
  return out;
}

// The generator's options: the defaults, then the plan's own options (a plan records the
// options it was generated with), then those named on the command line.
std::optional<mf::bots::GenerateOptions> generateOptions(const GenerateArgs& a,
                                                         const mf::bots::Plan* plan) {
  mf::bots::GenerateOptions opt;
  if (plan) {
    // The plan's options are laid over the built-in defaults in `opt`, so an option the command
    // line doesn't name keeps the plan's setting.
    mf::Expected<mf::bots::GenerateOptions> o = mf::bots::planOptions(*plan, opt, *a.plan);
    if (!o) {
      std::cerr << o.error().toString() << "\n";
      return std::nullopt;
    }
    opt = o.value();
  }
  // Without a plan this is true for any name, so all values of `a`, typed or default, are taken.
  // With a plan just the typed ones are: a plan with its own band keeps it unless --band was
  // given, even though a.band holds 0.05.
  auto given = [&](const char* name) { return !plan || a.given.count(name) > 0; };
  // Each tuple ties an option to the name typed and to the field it sets. The pointers let one
  // loop body check and store both personas.
  for (const auto& [flag, name, out] :
       {std::tuple{"--persona", &a.persona, &opt.persona}, {"--strong", &a.strong, &opt.strong}}) {
    // Skipped before the name is looked up, so a default name can't replace the plan's persona.
    if (!given(flag)) continue;
    std::optional<mf::bots::Persona> p = mf::bots::personaNamed(*name);
    if (!p) {
      std::cerr << "matchfire-levels: " << flag << ": \"" << *name << "\" is not a persona ("
                << mf::bots::personaList() << ")\n";
      return std::nullopt;
    }
    *out = *p;
  }
  if (given("--band")) opt.band = a.band;
  if (given("--fair-rate")) opt.fairRate = a.fairRate;
  if (given("--probe-games")) opt.probeGames = static_cast<int>(a.probeGames);
  if (given("--games")) opt.games = static_cast<int>(a.games);
  if (given("--max-moves")) opt.maxMoves = static_cast<int>(a.maxMoves);
  if (given("--candidates")) opt.candidates = static_cast<int>(a.candidates);
  if (given("--seed")) opt.seed = static_cast<std::uint32_t>(a.seed);
  // Taken with or without a plan, because the number of threads changes the speed and not the
  // files.
  opt.workers = a.workers;
  if (plan)
    for (const std::string& name : a.given)
      if (name != "--plan" && name != "--out" && name != "--workers")
        std::fprintf(stderr,
                     "generate: %s given over the plan's options: the files will differ from "
                     "what the plan alone makes\n",
                     name.c_str());
  return opt;
}

int runGenerate(const GenerateArgs& a) {
  // Notes go to stderr, so that stdout holds just the rating's JSON line in the single-level case.
  auto note = [](const std::string& s) { std::fprintf(stderr, "generate: %s\n", s.c_str()); };
  if (a.plan) {
    // Refused by presence, not value: even "--rows 8", which equals the default, is an error
    // beside --plan, since it could have no effect.
    for (const char* single :
         {"--name", "--rows", "--colours", "--goals", "--target", "--oto-control"})
      if (a.given.count(single)) {
        std::cerr << "matchfire-levels: " << single
                  << " describes one level; a plan gives every level's own\n";
        return cli::kExitUsage;
      }
    mf::Expected<mf::bots::Plan> plan = mf::bots::loadPlan(*a.plan);
    if (!plan) {
      std::cerr << plan.error().toString() << "\n";
      return 2;
    }
    std::optional<mf::bots::GenerateOptions> opt = generateOptions(a, &plan.value());
    if (!opt) return cli::kExitUsage;
    // The folder is made after the options are accepted and before the generating starts, so a
    // wrong option leaves no empty folder and a bad path costs no waiting.
    if (!makeFolder(a.out)) return 2;
    return mf::bots::generateSet(plan.value(), *opt, a.out, note) ? 0 : 1;
  }
  std::optional<mf::bots::GenerateOptions> opt = generateOptions(a, nullptr);
  if (!opt) return cli::kExitUsage;
  // The name becomes a file name inside --out, so it is checked before it is joined to that
  // folder.
  if (std::optional<std::string> why = mf::bots::levelNameFault(a.name)) {
    std::cerr << "matchfire-levels: --name: \"" << mf::printableText(a.name) << "\": " << *why
              << "\n";
    return cli::kExitUsage;
  }
  mf::bots::LevelRecipe recipe;
  recipe.rows = static_cast<int>(a.rows);
  recipe.colours = static_cast<int>(a.colours);
  recipe.otoControl = a.otoControl;
  std::optional<std::vector<int>> goals = goalCounts(a.goals);
  // Each goal gets a colour of its own, so there can't be more goals than colours: "10,8,6" is
  // refused with --colours 2. The null test must come first, as `goals` is empty when a count was
  // wrong.
  if (!goals || goals->size() > static_cast<std::size_t>(recipe.colours)) {
    std::cerr << "matchfire-levels: --goals: \"" << a.goals
              << "\" must be counts from 1 to 999, comma-separated, one per colour at most\n";
    return cli::kExitUsage;
  }
  recipe.goals = *goals;
  recipe.target = a.target;
  if (!makeFolder(a.out)) return 2;
  std::optional<mf::bots::Generated> g = mf::bots::generateLevel(recipe, *opt, a.name, 0, note);
  // Empty means that not one board could be made. A board that misses the target still comes back,
  // with inBand false.
  if (!g) {
    std::fprintf(stderr, "generate: no candidate could be made\n");
    return 1;
  }
  const std::filesystem::path file = std::filesystem::path(a.out) / a.name;
  // The level is written even outside the band, so that the designer can look at the closest
  // result; exit 1 tells it apart from a level that meets the target.
  if (!writeText(file.string(), mf::bots::levelText(g->file))) return 2;
  std::cout << mf::bots::toJson(g->rating).dump() << "\n";
  std::fprintf(stderr, "generate: wrote %s (%d moves, %s win %.1f %%)%s\n", file.string().c_str(),
               g->level.missions.front().moveCount, mf::bots::personaName(opt->persona),
               100 * g->rating.winRate(),
               g->inBand ? "" : ", outside the band or the budget rules");
  return g->inBand ? 0 : 1;
}

// The build list a command reads, given first on its command line.
void addBuildList(CLI::App& app, std::string& out) {
  app.add_option("build", out, "build list (default: the shipped levels/build.json)")
      ->type_name("BUILD.json");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Checks, rates and generates the level files of a build.", "matchfire-levels"};
  // This holds a build list given without a subcommand. Each subcommand that takes one has its own
  // string, which lets the code below see on which side of the subcommand the path stood.
  std::string build;
  addBuildList(app, build);
  CLI::App* check = app.add_subcommand(
      "check", "check a build list, every level it names and the level table (the default)");
  std::string checkedBuild;
  addBuildList(*check, checkedBuild);

  // CLI11 keeps references to the fields it fills, so this object and the argument objects after
  // it must live in main until the parsing is done.
  RateArgs rate;
  CLI::App* rateCmd = app.add_subcommand(
      "rate",
      "play seeded games of every level per persona on all cores; JSON lines per level "
      "and persona on stdout (or --out), the summary and a progress line on stderr");
  addBuildList(*rateCmd, rate.build);
  cli::addInt(*rateCmd, "--games", rate.games, 1, 10000000, "games per level and persona (1000)");
  // Two machines can share 1000 games: both run with --games 500, one with --first-game 0 and the
  // other with 500. `merge --games 1000` then joins the two files.
  cli::addInt(*rateCmd, "--first-game", rate.firstGame, 0, 1000000000,
              "number of the first game, to split a rating over machines (0)");
  cli::addInt(*rateCmd, "--seed", rate.seed, 1, 4294967295LL, "base seed of the games (1)");
  cli::addInt(*rateCmd, "--workers", rate.workers, 0, 1024, "threads; 0 = every core (0)");
  rateCmd
      ->add_option("--personas", rate.personas,
                   "comma-separated, weakest first: random,novice,casual,skilled,greedy,planner")
      ->type_name("LIST");
  rateCmd->add_option("--out", rate.out, "write the JSON lines here instead of stdout")
      ->type_name("FILE");
  rateCmd->add_option("--report", rate.report, "write the report picture (SVG) here")
      ->type_name("FILE.svg");
  cli::addFile(*rateCmd, "--targets", rate.targets,
               "target win rates (default: targets.json beside the build list, if any)");

  PlotArgs plot;
  CLI::App* plotCmd = app.add_subcommand(
      "plot",
      "draw the report picture from ratings (JSON lines; runs of the same level and "
      "persona are merged)");
  plotCmd->add_option("ratings", plot.ratings, "rating files")
      ->required()
      ->check(CLI::ExistingFile)
      ->type_name("RATINGS.jsonl");
  plotCmd->add_option("--report", plot.report, "the picture to write")->type_name("FILE.svg");
  plotCmd->add_flag("--curve", plot.curve,
                    "print the curve on stdout: per level its target and every persona's win "
                    "rate in per cent");
  cli::addFile(*plotCmd, "--targets", plot.targets, "target win rates to draw beside them");

  MergeArgs merge;
  CLI::App* mergeCmd = app.add_subcommand(
      "merge",
      "merge the parts of a rating split over machines (each a slice of the games) into the "
      "ratings file and report one run would write; refuses missing or twice-rated slices");
  mergeCmd->add_option("parts", merge.parts, "the parts' rating files")
      ->required()
      ->type_name("PART.jsonl");
  // Required, since the parts alone can't show that the last slice is missing: the whole size has
  // to be stated to be checked.
  cli::addInt(*mergeCmd, "--games", merge.games, 1, 1000000000,
              "games per level and persona in the whole rating")
      ->required();
  cli::addInt(*mergeCmd, "--first-game", merge.firstGame, 0, 1000000000,
              "number of the rating's first game (0)");
  mergeCmd->add_option("--out", merge.out, "the merged ratings file to write")
      ->required()
      ->type_name("FILE");
  mergeCmd->add_option("--report", merge.report, "write the report picture (SVG) here")
      ->type_name("FILE.svg");
  cli::addFile(*mergeCmd, "--targets", merge.targets, "target win rates to draw beside them");

  StarsArgs starsArgs;
  CLI::App* starsCmd = app.add_subcommand(
      "stars",
      "set the star thresholds of every level from ratings (three stars at the strongest "
      "persona's best 5 %, two at the middle persona's median) and write stars.json");
  addBuildList(*starsCmd, starsArgs.build);
  starsCmd->add_option("--ratings", starsArgs.ratings, "rating files (JSON lines)")
      ->required()
      ->check(CLI::ExistingFile)
      ->type_name("RATINGS.jsonl");
  starsCmd->add_option("--out", starsArgs.out, "the file to write (stars.json beside the build)")
      ->type_name("FILE");

  GenerateArgs gen;
  CLI::App* genCmd = app.add_subcommand(
      "generate",
      "make a level for a target win rate of a persona (or every level of a plan), "
      "rate it and keep it when the rating lands inside the band and its move budget keeps "
      "the rules");
  cli::addFile(*genCmd, "--plan", gen.plan,
               "a level plan: writes every level, build.json, table.json, targets.json, "
               "ratings.jsonl and stars.json into --out; the plan's options are the defaults");
  genCmd->add_option("--out", gen.out, "folder to write into (.)")->type_name("DIR");
  genCmd->add_option("--name", gen.name, "file name of the level (generated.json)")
      ->type_name("NAME.json");
  cli::addInt(*genCmd, "--rows", gen.rows, 2, mf::kMaxBoardRows, "board rows (8)");
  cli::addInt(*genCmd, "--colours", gen.colours, 2, 6, "colours in play (4)");
  genCmd->add_option("--goals", gen.goals, "goal counts, one colour each (10)")->type_name("LIST");
  cli::addNumber(*genCmd, "--target", gen.target, 0, 1, "win rate to aim at, 0 to 1 (0.5)");
  genCmd
      ->add_option_function<std::string>(
          "--oto-control",
          [&gen](const std::string& v) {
            // A ValidationError thrown here is reported as an ordinary parse error. As the
            // function runs only when the option is given, otoControl stays empty otherwise.
            if (v != "on" && v != "off")
              throw CLI::ValidationError("--oto-control: \"" + v + "\" is not on or off");
            gen.otoControl = v == "on";
          },
          "the automatic burn scan of the level, on or off (on)")
      ->type_name("on|off");
  genCmd->add_option("--persona", gen.persona, "persona whose win rate counts (random)");
  genCmd->add_option("--strong", gen.strong,
                     "strong persona whose moves-used distribution sets the fewest moves (greedy)");
  cli::addNumber(*genCmd, "--fair-rate", gen.fairRate, 0, 1,
                 "share of games the strong persona must win (0.97)");
  cli::addNumber(*genCmd, "--band", gen.band, 0, 1, "keep within target +- band (0.05)");
  cli::addInt(*genCmd, "--probe-games", gen.probeGames, 1, 1000000,
              "games that estimate the move count (200)");
  cli::addInt(*genCmd, "--games", gen.games, 1, 1000000, "games of the rating kept (400)");
  cli::addInt(*genCmd, "--max-moves", gen.maxMoves, 1, 999, "most moves a level may give (45)");
  cli::addInt(*genCmd, "--candidates", gen.candidates, 1, 1000, "boards tried (6)");
  cli::addInt(*genCmd, "--seed", gen.seed, 1, 4294967295LL, "seed of boards and games (1)");
  cli::addInt(*genCmd, "--workers", gen.workers, 0, 1024,
              "threads; 0 = every core; changes no file (0)");

  CalibrateArgs cal;
  CLI::App* calCmd = app.add_subcommand(
      "calibrate",
      "fit the mix of personas that best predicts the pass rates in players' analytics logs "
      "(one JSON-lines file per player, as the game writes it), given the ladder's ratings; "
      "only reads the files given");
  calCmd->add_option("logs", cal.logs, "analytics logs, or folders of .jsonl logs")
      ->required()
      ->type_name("LOG.jsonl");
  calCmd->add_option("--ratings", cal.ratings, "ratings of the ladder on the same level list")
      ->required()
      ->check(CLI::ExistingFile)
      ->type_name("RATINGS.jsonl");
  calCmd->add_option("--personas", cal.personas, "the personas of the mix (every one rated)")
      ->type_name("LIST");
  cli::addInt(*calCmd, "--bootstrap", cal.bootstrap, 0, 100000,
              "resamples of the players for the intervals (200)");
  cli::addInt(*calCmd, "--seed", cal.seed, 1, 4294967295LL, "seed of the resampling (1)");

  // No subcommand is allowed, as a bare call means `check`, and two at once are refused.
  app.require_subcommand(0, 1);
  // A value means that the run ends here, either after the help text or after a parse error.
  if (std::optional<int> rc = cli::parse(app, argc, argv, std::cout, std::cerr)) return *rc;

  // The list holds the subcommands that were parsed, at most one. A path before it would land in
  // `build`, which no subcommand reads, so it is refused instead of silently checking or rating
  // the default list.
  for (CLI::App* sub : app.get_subcommands())
    if (!build.empty()) {
      std::cerr << "matchfire-levels: give the build list after \"" << sub->get_name()
                << "\", not before\n";
      return cli::kExitUsage;
    }
  if (calCmd->parsed()) return runCalibrate(cal);
  if (rateCmd->parsed()) return runRate(rate);
  if (plotCmd->parsed()) return runPlot(plot);
  if (mergeCmd->parsed()) return runMerge(merge);
  if (genCmd->parsed()) {
    // The names collected are the ones compared as text in generateOptions and runGenerate, dashes
    // included. An option renamed above has to be renamed there too, or it will count as not
    // given.
    for (const CLI::Option* o : genCmd->get_options())
      if (o->count() > 0) gen.given.insert(o->get_name());
    return runGenerate(gen);
  }
  if (starsCmd->parsed()) return runStars(starsArgs);
  // Both forms of the check end here: with the subcommand the path is in checkedBuild, without it
  // in `build`. When neither names a list, the default one is checked.
  const std::string& named = check->parsed() ? checkedBuild : build;
  return checkBuild(named.empty() ? defaultBuildList() : std::filesystem::path(named));
}

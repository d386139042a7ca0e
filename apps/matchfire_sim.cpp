// matchfire-sim: runs a scenario headless and prints the recorded states as JSON, or soaks the
// build with seeded random games and checks every board at rest.
#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
#include <string>

#include "cli/cli.h"
#include "sim/runner.h"
#include "sim/soak.h"

// Command-line options are bound to locals, and the chosen subcommand hands them to the sim
// library. Results go to standard output and errors to standard error, so the output can be piped,
// and the exit code carries the verdict.
int main(int argc, char** argv) {
  CLI::App app{"Runs the game headless, frame by frame.", "matchfire-sim"};
  app.require_subcommand(1, 1);
  CLI::App* run = app.add_subcommand("run", "run a scenario and print its recorded states as JSON");
  std::string scenario;
  run->add_option("scenario", scenario, "the scenario file")
      ->type_name("SCENARIO.json")
      ->required();

  CLI::App* soak = app.add_subcommand(
      "soak", "play seeded random games on every level scene and check each board at rest");
  mf::sim::SoakOptions so;
  std::optional<std::string> levels;
  constexpr std::int64_t kMany = std::numeric_limits<int>::max();
  cli::addInt(*soak, "--games", so.games, 1, kMany, "games per level scene (default 3)");
  cli::addInt(*soak, "--actions", so.actions, 1, kMany, "inputs per game (default 80)");
  // Parsed as signed with a minimum of 0, so the later cast to unsigned keeps the value exactly.
  std::int64_t seed = 1;
  cli::addInt(*soak, "--seed", seed, 0, std::numeric_limits<std::int64_t>::max(),
              "the first game's seed (default 1)");
  cli::addFile(*soak, "--levels", levels, "a build list other than the shipped one");

  // A value here ends the program with that exit code. The bound variables hold the user's input
  // only after this call.
  if (std::optional<int> rc = cli::parse(app, argc, argv, std::cout, std::cerr)) return *rc;
  // Exactly one subcommand is required, so when run was not parsed, everything below is the soak.
  if (run->parsed()) return mf::sim::runScenario(scenario, std::cout, std::cerr);

  so.seed = static_cast<std::uint64_t>(seed);
  so.levels = levels;
  mf::Expected<mf::sim::SoakReport> report = mf::sim::runSoak(so, std::cerr);
  if (!report) {
    std::cerr << "matchfire-sim: " << report.error().toString() << "\n";
    return mf::sim::kExitInvalid;
  }
  const mf::sim::SoakReport& r = report.value();
  for (const std::string& f : r.findings) std::cout << f << "\n";
  std::cout << "soak: " << r.games << " games, " << r.frames << " frames, " << r.rests
            << " boards at rest checked, " << r.unsettled << " still busy at the end, "
            << r.findings.size() << " findings\n";
  // Only findings fail the soak: 3 games still busy with 0 findings return kExitRan.
  return r.findings.empty() ? mf::sim::kExitRan : mf::sim::kExitFault;
}

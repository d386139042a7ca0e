// matchfire-sim: runs a scenario headless and prints the recorded states as JSON.
#include <iostream>
#include <string>

#include "sim/runner.h"

int main(int argc, char** argv) {
  const std::string usage = "usage: matchfire-sim run SCENARIO.json\n";
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << usage;
    return 0;
  }
  if (argc != 3 || std::string(argv[1]) != "run") {
    std::cerr << usage;
    return mf::sim::kExitInvalid;
  }
  return mf::sim::runScenario(argv[2], std::cout, std::cerr);
}

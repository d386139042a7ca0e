// The benchmarks' main: Google Benchmark's console output, then each measurement of the game
// set beside its lower bound and the growth from the smallest board to the largest.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include <unistd.h>

namespace {

// Remembers the real time of every run (the median when there are repetitions) by name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal.
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type != Run::RT_Iteration && !median) continue;
      const std::string name = r.run_name.str();
      if (median)
        medians_.insert(name);
      else if (medians_.count(name))
        continue;
      seconds_[name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    auto line = [&](const std::string& what, const std::string& a, const std::string& b) {
      auto x = seconds_.find(a), y = seconds_.find(b);
      if (x == seconds_.end() || y == seconds_.end() || y->second <= 0) return;
      if (!header) std::printf("\nRatios of real time (medians when repeated):\n");
      header = true;
      std::printf("  %-44s %10.1f x\n", what.c_str(), x->second / y->second);
    };
    for (int rows = 8; rows <= 16; rows += 2) {
      const std::string n = std::to_string(rows);
      line("BM_IdleFrame/" + n + " / BM_IdleFrameBound/" + n, "BM_IdleFrame/" + n,
           "BM_IdleFrameBound/" + n);
    }
    line("growth BM_IdleFrame/16 / BM_IdleFrame/8", "BM_IdleFrame/16", "BM_IdleFrame/8");
    line("growth BM_IdleFrameBound/16 / /8", "BM_IdleFrameBound/16", "BM_IdleFrameBound/8");
  }

 private:
  std::map<std::string, double> seconds_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

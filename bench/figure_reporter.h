#pragma once
// Google Benchmark's console output, remembering each benchmark's real time per iteration by name, for the
// "figure <name> <value> <unit>" lines a benchmark prints after its runs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class FigureReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      nanoseconds_[run.benchmark_name()] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
    }
  }
  /// ns of real time per iteration of the benchmark so named ("BM_Resume/1000"), or none when it did not run.
  [[nodiscard]] std::optional<double> Nanoseconds(const std::string& name) const {
    const auto it = nanoseconds_.find(name);
    return it != nanoseconds_.end() ? std::optional<double>(it->second) : std::nullopt;
  }

 private:
  std::map<std::string, double> nanoseconds_;
};

/// main() of a benchmark executable: runs the benchmarks the command line picks, then `printFigures`.
inline int RunWithFigures(int argc, char** argv,
                          const std::function<void(const FigureReporter&)>& printFigures) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\n");  // the colour reporter leaves a reset code at the start of the next line
  printFigures(reporter);
  return 0;
}

}  // namespace bench

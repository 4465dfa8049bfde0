#pragma once

// How the benchmarks report their rows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace bench {

/// Every row the median of the same number of repetitions, with the fastest
/// of them beside it, in milliseconds: one slow repetition on a busy machine
/// moves neither.
inline benchmark::internal::Benchmark *medianRows(benchmark::internal::Benchmark *benchmark,
                                                  int repetitions)
{
    return benchmark->Repetitions(repetitions)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min",
                                [](const std::vector<double> &values) {
                                    return *std::min_element(values.begin(), values.end());
                                })
            ->Unit(benchmark::kMillisecond);
}

/// The console's report, keeping each row's median and fastest repetition
/// (see medianRows) by the row's name and arguments ("load/10000"), for the
/// ratios a benchmark prints after its runs.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            if (run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "min")
                minimums[name] = run.GetAdjustedRealTime();
        }
    }

    std::map<std::string, double> medians;
    std::map<std::string, double> minimums;
};

} // namespace bench

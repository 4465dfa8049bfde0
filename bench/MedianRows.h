#pragma once

// How the benchmarks report their rows.

#include <benchmark/benchmark.h>

#include <algorithm>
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

} // namespace bench

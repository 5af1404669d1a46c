// The scan's cost per grid sample, with its report going to /dev/null.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include "zero_scan.h"

namespace {

// Target on the development machine: at most 10 ns per sample.
void scan_of_the_built_in_line(benchmark::State &state) {
  FILE *sink = fopen("/dev/null", "w");
  int samples = 0;
  for (auto _ : state) {
    samples = scan_for_zeros_of(sink, SLOPE, INTERCEPT);
    benchmark::ClobberMemory();
  }
  fclose(sink);
  state.SetItemsProcessed(state.iterations() * samples);
  state.counters["per_sample"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * samples,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(scan_of_the_built_in_line);

}  // namespace

BENCHMARK_MAIN();

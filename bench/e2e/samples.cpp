/*
 * Takes the nearest-rank percentile over a sorted copy of the samples.
 */
#include "bench/e2e/samples.h"

#include <algorithm>
#include <cmath>

namespace e2e_bench {

double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto rank =
      static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(samples.size())));
  // The rank is ceil(p/100·n), clamped to 1..n; with p = 50 and 4 samples it picks the second
  // smallest.
  return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

}  // namespace e2e_bench

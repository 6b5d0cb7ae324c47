#pragma once

#include <vector>

namespace e2e_bench {

// Nearest-rank percentile (0 < p <= 100) of the samples; 0 when there are none.
[[nodiscard]] double percentile(std::vector<double> samples, double p);
[[nodiscard]] inline double median(std::vector<double> samples) {
  return percentile(std::move(samples), 50);
}

}  // namespace e2e_bench

#pragma once

#include <string>
#include <vector>

namespace e2e_bench {

// One row of the result table: both measures, their ratio and whether the target holds.
struct Figure {
  enum class Target {
    RatioAtMost,   // plovane / bare must not pass `target`
    RatioAtLeast,  // plovane / bare must reach `target`
    AtMost,        // plovane's own measure must not pass `target`
  };
  std::string name;
  std::string unit;
  double plovane = 0;
  double bare = 0;
  Target kind = Target::RatioAtMost;
  double target = 0;
};

void print_table(const std::vector<Figure>& figures);

}  // namespace e2e_bench

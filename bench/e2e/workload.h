#pragma once

#include <cstddef>

namespace plv::e2e_bench {

// How much each figure asks of both sides; the same numbers drive plovane and the bare client.
struct Workload {
  std::size_t spawns = 21;             // spawn to initialize response, each side
  std::size_t warm_up = 200;           // calls before the sequential figures
  std::size_t sequential = 2000;       // timed sequential get_current_user calls
  std::size_t in_flight_calls = 5000;  // get_current_user calls ...
  std::size_t in_flight = 32;          // ... with this many in flight
  std::size_t bare_threads = 4;        // the bare client's threads for them (one multi each)
  std::size_t large_calls = 50;        // sequential list_users {"top":20000}
};

inline constexpr Workload WORKLOAD{};

}  // namespace plv::e2e_bench

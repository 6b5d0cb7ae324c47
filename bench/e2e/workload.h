#pragma once

#include <cstddef>

namespace e2e_bench {

// How much each figure asks of both sides; the same numbers drive plovane and the bare client.
// Calls run in rounds, the two sides taking turns, so that a change in the load of
// a shared machine falls on both alike.
struct Workload {
  std::size_t spawns = 21;             // spawn to initialize response, each side, alternating
  std::size_t warm_up = 200;           // calls before the sequential figures
  std::size_t sequential = 2000;       // timed sequential get_current_user calls ...
  std::size_t sequential_rounds = 4;   // ... in this many rounds
  std::size_t in_flight_calls = 5000;  // get_current_user calls ...
  std::size_t in_flight = 32;          // ... with this many in flight ...
  std::size_t in_flight_rounds = 2;    // ... in this many rounds
  std::size_t bare_threads = 4;        // the bare client's threads for them (one multi each)
  std::size_t large_calls = 50;        // sequential list_users {"top":20000} ...
  std::size_t large_rounds = 5;        // ... in this many rounds
  // Over HTTPS, each side trusting the stand-in's test authority through the system bundle:
  std::size_t https_bursts = 5;              // fresh processes of each side, alternating, ...
  std::size_t https_burst_calls = 100;       // ... each making this many calls at once
  std::size_t https_closing_calls = 1000;    // calls on a new connection each ...
  std::size_t https_closing_in_flight = 32;  // ... with this many in flight ...
  std::size_t https_closing_rounds = 2;      // ... in this many rounds
};

inline constexpr Workload WORKLOAD{};

}  // namespace e2e_bench

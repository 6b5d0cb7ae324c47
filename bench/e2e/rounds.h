#pragma once

#include <algorithm>
#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "bench/e2e/side.h"

namespace e2e_bench {

// The samples of both sides.
struct Rounds {
  std::vector<double> plovane;
  std::vector<double> bare;
};

// Calls on both sides in rounds, taking turns (and turns at going first), so that a change in
// the load of a shared machine falls on both alike.
template <class Calls>
std::expected<Rounds, std::string> in_rounds(Side& plovane, Side& bare, std::size_t total,
                                             std::size_t rounds, Calls calls) {
  Rounds times;
  rounds = std::max<std::size_t>(1, rounds);
  for (std::size_t round = 0; round < rounds; ++round) {
    const std::size_t count = total / rounds + (round < total % rounds ? 1 : 0);
    for (std::size_t turn = 0; turn < 2; ++turn) {
      const bool plovane_turn = (round + turn) % 2 == 0;
      auto block = calls(plovane_turn ? plovane : bare, count);
      if (!block) return std::unexpected((plovane_turn ? "plovane: " : "bare: ") + block.error());
      auto& into = plovane_turn ? times.plovane : times.bare;
      into.insert(into.end(), block->begin(), block->end());
    }
  }
  return times;
}

}  // namespace e2e_bench

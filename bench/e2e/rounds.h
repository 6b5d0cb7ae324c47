#pragma once

#include <algorithm>
#include <cstddef>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "bench/e2e/side.h"

namespace e2e_bench {

// The samples of both sides.
struct Rounds {
  std::vector<double> plovane;
  std::vector<double> bare;
};

// Calls of `kinds` kinds on both sides in rounds (`calls(side, count, kind)`): each round runs
// every kind, the two sides taking turns at each (and turns at going first), so that a change
// in the load of a shared machine falls on both sides, and on every kind, alike. The samples of
// each kind.
template <class Calls>
std::expected<std::vector<Rounds>, std::string> in_rounds_of_each(Side& plovane, Side& bare,
                                                                  std::size_t total,
                                                                  std::size_t rounds,
                                                                  std::size_t kinds, Calls calls) {
  std::vector<Rounds> times(kinds);
  rounds = std::max<std::size_t>(1, rounds);
  for (std::size_t round = 0; round < rounds; ++round) {
    const std::size_t count = total / rounds + (round < total % rounds ? 1 : 0);
    for (std::size_t kind = 0; kind < kinds; ++kind) {
      for (std::size_t turn = 0; turn < 2; ++turn) {
        const bool plovane_turn = (round + turn) % 2 == 0;
        auto block = calls(plovane_turn ? plovane : bare, count, kind);
        if (!block) return std::unexpected((plovane_turn ? "plovane: " : "bare: ") + block.error());
        auto& into = plovane_turn ? times[kind].plovane : times[kind].bare;
        into.insert(into.end(), block->begin(), block->end());
      }
    }
  }
  return times;
}

// Calls of one kind on both sides in rounds, as above.
template <class Calls>
std::expected<Rounds, std::string> in_rounds(Side& plovane, Side& bare, std::size_t total,
                                             std::size_t rounds, Calls calls) {
  auto times = in_rounds_of_each(
      plovane, bare, total, rounds, 1,
      [&](Side& side, std::size_t count, std::size_t) { return calls(side, count); });
  if (!times) return std::unexpected(std::move(times).error());
  return std::move(times->front());
}

}  // namespace e2e_bench

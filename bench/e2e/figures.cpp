/*
 * Measures both sides over one session each and turns the results into figures. The steps run in
 * order: a warm-up, sequential get_current_user rounds bracketed by CPU readings of each side,
 * calls in flight timed by a TrackerLoad per side, list_users rounds of each framing bracketed by
 * page-fault readings, and finally each side's peak memory. Every step returns on the first error.
 * The callbacks given to the round helpers tell the sides apart by comparing addresses with
 * plovane. notes collects the tracker load, the faults per call and the chunked-to-sized ratio as
 * text.
 */
#include "bench/e2e/figures.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <numeric>
#include <optional>

#include "bench/e2e/proc_stats.h"
#include "bench/e2e/rounds.h"
#include "bench/e2e/samples.h"

namespace e2e_bench {

namespace {

using Clock = std::chrono::steady_clock;
using Target = Figure::Target;

// How busy the stand-in tracker was over some stretches, in % of one core; it must stay well
// below its workers' cores for the figures to measure the clients, not the tracker.
class TrackerLoad {
 public:
  explicit TrackerLoad(pid_t pid) : pid_(pid) {}

  // Runs `stretch` and adds the tracker's CPU and the wall time it took.
  template <class Stretch>
  auto measure(Stretch stretch) {
    // The tracker's CPU is read around the stretch, and the stretch's wall time is added to the
    // total.
    const auto cpu_before = cpu();
    const auto start = Clock::now();
    auto result = stretch();
    wall_ += std::chrono::duration<double>(Clock::now() - start).count();
    const auto cpu_after = cpu();
    // One missing reading makes the load unknown for good, since a partial CPU sum over the full
    // wall time would understate it.
    known_ = known_ && cpu_before && cpu_after;
    if (known_) cpu_ += *cpu_after - *cpu_before;
    return result;
  }

  [[nodiscard]] std::string percent_of_a_core() const {
    if (!known_ || wall_ <= 0) return "unknown";
    // Truncates to a whole percent: 1.5 s of tracker CPU over 3 s of stretches gives "50%".
    return std::to_string(static_cast<int>(cpu_ / wall_ * 100)) + "%";
  }

 private:
  [[nodiscard]] std::optional<double> cpu() const {
    // With no pid (0 or less) every reading is missing, so the load prints "unknown".
    return pid_ > 0 ? process_and_children_cpu_seconds(pid_) : std::nullopt;
  }

  pid_t pid_;
  bool known_ = true;
  double cpu_ = 0;
  double wall_ = 0;
};

// The page faults each side took during the list_users calls of each framing.
struct PageFaults {
  // Index 0 holds the sized framing and index 1 the chunked one, in the order of FRAMINGS below.
  long plovane[2] = {};
  long bare[2] = {};

  [[nodiscard]] static std::string per_call(long faults, std::size_t calls) {
    // Integer division with calls floored at 1, so zero calls cannot divide by zero: 4500 faults
    // over 100 calls give "45".
    return std::to_string(faults / static_cast<long>(std::max<std::size_t>(1, calls)));
  }
};

std::string ratio_text(double value, double base) {
  char text[32];
  // A base of zero or less gives "0.00"; 11 ms against 10 ms gives "1.10".
  std::snprintf(text, sizeof text, "%.2f", base > 0 ? value / base : 0);
  return text;
}

}  // namespace

std::expected<std::vector<Figure>, std::string> measure_calls(Side& plovane, Side& bare,
                                                              const Workload& work,
                                                              pid_t tracker_pid,
                                                              std::string& notes) {
  // Both sides warm up before anything is timed.
  for (Side* side : {&plovane, &bare}) {
    if (auto warm = side->warm_up(work.warm_up); !warm) return std::unexpected(warm.error());
  }
  // The CPU readings bracket all sequential rounds, so the CPU figure covers every sequential call
  // of each side.
  const auto plovane_cpu_before = plovane.cpu_seconds();
  const auto bare_cpu_before = bare.cpu_seconds();
  auto sequential =
      in_rounds(plovane, bare, work.sequential, work.sequential_rounds,
                [](Side& side, std::size_t count) { return side.current_user_calls(count); });
  if (!sequential) return std::unexpected(sequential.error());
  const auto plovane_cpu_after = plovane.cpu_seconds();
  const auto bare_cpu_after = bare.cpu_seconds();
  for (const auto* cpu :
       {&plovane_cpu_before, &bare_cpu_before, &plovane_cpu_after, &bare_cpu_after}) {
    if (!*cpu) return std::unexpected(cpu->error());
  }
  const auto per_call_us = [&](double before, double after) {
    // Turns CPU seconds into µs per call: 0.2 s over 1000 calls gives 200 µs.
    return (after - before) * 1e6 / static_cast<double>(work.sequential);
  };

  // Calls in flight in rounds as well; each round gives its time, in seconds.
  TrackerLoad plovane_load(tracker_pid);
  TrackerLoad bare_load(tracker_pid);
  auto in_flight = in_rounds(
      plovane, bare, work.in_flight_calls, work.in_flight_rounds,
      [&](Side& side, std::size_t count) -> std::expected<std::vector<double>, std::string> {
        // Each side's in-flight rounds go to its own TrackerLoad, so the two tracker loads stay
        // apart.
        auto rate = (&side == &plovane ? plovane_load : bare_load).measure([&] {
          return side.in_flight_rate(count, work.in_flight);
        });
        if (!rate) return std::unexpected(rate.error());
        // The rate is turned back into the round's seconds (1000 calls at 5000 calls/s give 0.2
        // s), so that rate below can sum the rounds before dividing.
        return std::vector<double>{static_cast<double>(count) / *rate};
      });
  if (!in_flight) return std::unexpected(in_flight.error());
  const auto rate = [&](const std::vector<double>& seconds) {
    return static_cast<double>(work.in_flight_calls) /
           std::accumulate(seconds.begin(), seconds.end(), 0.0);
  };

  // list_users answered with a Content-Length and chunked, round by round, with the page faults
  // each side took during the calls of each framing.
  constexpr Framing FRAMINGS[] = {Framing::Sized, Framing::Chunked};
  PageFaults faults;
  auto large = in_rounds_of_each(
      plovane, bare, work.large_calls, work.large_rounds, std::size(FRAMINGS),
      [&](Side& side, std::size_t count,
          std::size_t framing) -> std::expected<std::vector<double>, std::string> {
        // Refers to the counter for this side and framing, so faults add up over all rounds.
        long& taken = (&side == &plovane ? faults.plovane : faults.bare)[framing];
        auto before = side.page_faults();
        auto times = side.list_users_calls(count, FRAMINGS[framing]);
        auto after = side.page_faults();
        // A failed reading ends the run with that reading's error; otherwise the times, good or
        // failed, pass on as they are.
        if (!before || !after) return std::unexpected(before ? after.error() : before.error());
        taken += *after - *before;
        return times;
      });
  if (!large) return std::unexpected(large.error());
  const Rounds& sized = (*large)[0];
  const Rounds& chunked = (*large)[1];

  const auto plovane_peak = plovane.peak_resident_kb();
  const auto bare_peak = bare.peak_resident_kb();
  if (!plovane_peak) return std::unexpected(plovane_peak.error());
  if (!bare_peak) return std::unexpected(bare_peak.error());

  // CPU from /proc counts in clock ticks, so one tick spread over the sequential calls is the
  // finest per-call step; 100 ticks per second over 1000 calls gives 10 µs.
  const double tick_per_call_us =
      1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK)) / static_cast<double>(work.sequential);
  const std::string plovane_tracker_load = plovane_load.percent_of_a_core();
  const std::string bare_tracker_load = bare_load.percent_of_a_core();
  notes = "CPU: plovane's from /proc/<pid>/stat (every thread, in steps of " +
          std::to_string(static_cast<int>(tick_per_call_us)) +
          " us per call), the bare client's from getrusage;\nthe tracker's CPU during the calls "
          "in flight: " +
          plovane_tracker_load + " of a core with plovane, " + bare_tracker_load +
          " with the bare client;\nlist_users page faults per call, with a Content-Length: " +
          faults.per_call(faults.plovane[0], work.large_calls) + " plovane, " +
          faults.per_call(faults.bare[0], work.large_calls) +
          " bare; chunked: " + faults.per_call(faults.plovane[1], work.large_calls) + " plovane, " +
          faults.per_call(faults.bare[1], work.large_calls) +
          " bare;\nlist_users chunked / with a Content-Length, plovane's medians: " +
          ratio_text(median(chunked.plovane), median(sized.plovane)) + " (target: at most 1.10)";
  // Each figure sets plovane's value beside the bare one, with a kind of target and its bound; the
  // peaks are turned from kB into MB by dividing by 1024.
  return std::vector<Figure>{
      {"sequential get_current_user, p50", "us", percentile(sequential->plovane, 50),
       percentile(sequential->bare, 50), Target::RatioAtMost, 2},
      {"sequential get_current_user, p99", "us", percentile(sequential->plovane, 99),
       percentile(sequential->bare, 99), Target::RatioAtMost, 3},
      {"CPU per sequential call", "us", per_call_us(*plovane_cpu_before, *plovane_cpu_after),
       per_call_us(*bare_cpu_before, *bare_cpu_after), Target::RatioAtMost, 2},
      {std::to_string(work.in_flight) + " calls in flight", "calls/s", rate(in_flight->plovane),
       rate(in_flight->bare), Target::RatioAtLeast, 0.5},
      {"list_users {\"top\":20000}, median", "ms", median(sized.plovane), median(sized.bare),
       Target::RatioAtMost, 8},
      {"list_users {\"top\":20000}, chunked, median", "ms", median(chunked.plovane),
       median(chunked.bare), Target::RatioAtMost, 8},
      {"peak resident memory of the session", "MB", static_cast<double>(*plovane_peak) / 1024,
       static_cast<double>(*bare_peak) / 1024, Target::AtMost, 30},
  };
}

}  // namespace e2e_bench

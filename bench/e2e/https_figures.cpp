#include "bench/e2e/https_figures.h"

#include <chrono>
#include <numeric>

#include "bench/e2e/bare_side.h"
#include "bench/e2e/pipe_process.h"
#include "bench/e2e/plovane_side.h"
#include "bench/e2e/rounds.h"
#include "bench/e2e/samples.h"

namespace e2e_bench {

namespace {

using Target = Figure::Target;

// plovane from spawn to the end of its input: handshaken on creation, asked to end (and
// checked to end cleanly) by `finish`.
class PlovaneSession {
 public:
  // The process is built before the side that refers to it, following the order of the members.
  PlovaneSession(const HttpsTrackers& trackers, const std::vector<std::string>& environment)
      : process_(trackers.plovane, {}, environment, trackers.logs + "/plovane-https.stderr"),
        side_(process_) {}

  std::expected<void, std::string> start() {
    // A failed spawn is reported before any handshake is tried.
    if (!process_.started()) return std::unexpected("cannot start plovane");
    return side_.handshake();
  }
  [[nodiscard]] Side& side() { return side_; }
  std::expected<void, std::string> finish() {
    // Closing plovane's input is what asks it to end; it must then exit with status 0 within 10 s.
    process_.close_input();
    const auto ended = process_.wait(std::chrono::seconds(10));
    if (!ended || *ended != 0) {
      return std::unexpected("plovane did not end cleanly at the end of its input");
    }
    return {};
  }

 private:
  PipeProcess process_;
  PlovaneSide side_;
};

// The time of `calls` calls all at once on a side, in ms.
std::expected<double, std::string> burst_ms(Side& side, std::size_t calls) {
  // With in_flight equal to calls, every call is in flight at once; 50 calls at 500 calls/s give
  // 100 ms.
  auto rate = side.in_flight_rate(calls, calls);
  if (!rate) return std::unexpected(rate.error());
  return static_cast<double>(calls) / *rate * 1000;
}

std::expected<double, std::string> plovane_burst(const HttpsTrackers& trackers, std::size_t calls) {
  // A new session per burst, so each burst starts with a fresh process and no connection yet.
  PlovaneSession session(trackers, trackers.keeping_environment);
  if (auto started = session.start(); !started) return std::unexpected(started.error());
  auto time = burst_ms(session.side(), calls);
  if (!time) return time;
  if (auto finished = session.finish(); !finished) return std::unexpected(finished.error());
  return time;
}

std::expected<double, std::string> bare_burst(const HttpsTrackers& trackers, std::size_t calls) {
  BareSide bare(trackers.keeping_url, trackers.token, trackers.logs + "/bare-https.stderr");
  return burst_ms(bare, calls);
}

// Each burst in fresh processes of both sides, taking turns at going first.
std::expected<Rounds, std::string> bursts(const HttpsTrackers& trackers, const Workload& work) {
  Rounds times;
  for (std::size_t burst = 0; burst < work.https_bursts; ++burst) {
    for (std::size_t turn = 0; turn < 2; ++turn) {
      // The sides take turns at going first: burst 0 runs plovane then bare, burst 1 runs bare
      // then plovane, and so on.
      const bool plovane_turn = (burst + turn) % 2 == 0;
      auto time = plovane_turn ? plovane_burst(trackers, work.https_burst_calls)
                               : bare_burst(trackers, work.https_burst_calls);
      if (!time) return std::unexpected((plovane_turn ? "plovane: " : "bare: ") + time.error());
      (plovane_turn ? times.plovane : times.bare).push_back(*time);
    }
  }
  return times;
}

// Calls to the stand-in that closes every connection, in rounds; each round gives its time, in
// seconds.
std::expected<Rounds, std::string> new_connection_calls(const HttpsTrackers& trackers,
                                                        const Workload& work) {
  PlovaneSession session(trackers, trackers.closing_environment);
  if (auto started = session.start(); !started) return std::unexpected(started.error());
  // Here one bare process and one plovane session serve all rounds.
  BareSide bare(trackers.closing_url, trackers.token, trackers.logs + "/bare-https.stderr");
  auto times = in_rounds(
      session.side(), bare, work.https_closing_calls, work.https_closing_rounds,
      [&](Side& side, std::size_t count) -> std::expected<std::vector<double>, std::string> {
        auto rate = side.in_flight_rate(count, work.https_closing_in_flight);
        if (!rate) return std::unexpected(rate.error());
        // The round's seconds, from count over rate, so that the rounds can be summed below.
        return std::vector<double>{static_cast<double>(count) / *rate};
      });
  if (!times) return times;
  // plovane must still end cleanly after the rounds for their times to count.
  if (auto finished = session.finish(); !finished) return std::unexpected(finished.error());
  return times;
}

}  // namespace

std::expected<std::vector<Figure>, std::string> measure_https(const HttpsTrackers& trackers,
                                                              const Workload& work) {
  auto burst = bursts(trackers, work);
  if (!burst) return std::unexpected("HTTPS burst: " + burst.error());
  auto closing = new_connection_calls(trackers, work);
  if (!closing) return std::unexpected("HTTPS, a new connection each: " + closing.error());
  const auto rate = [&](const std::vector<double>& seconds) {
    // Calls per second over all rounds: https_closing_calls divided by the summed seconds.
    return static_cast<double>(work.https_closing_calls) /
           std::accumulate(seconds.begin(), seconds.end(), 0.0);
  };
  return std::vector<Figure>{
      {"HTTPS, " + std::to_string(work.https_burst_calls) + " at once, fresh process, median", "ms",
       median(burst->plovane), median(burst->bare), Target::RatioAtMost, 2},
      {"HTTPS, " + std::to_string(work.https_closing_calls) + " calls, new connection each",
       "calls/s", rate(closing->plovane), rate(closing->bare), Target::RatioAtLeast, 0.5},
  };
}

}  // namespace e2e_bench

/*
 * Measures start-up as the wall time from spawning a server process to reading a valid answer to
 * its initialize request, and sets plovane's median beside the trivial server's. Each spawn uses a
 * fresh PipeProcess. The answer is checked only after the clock stops, and the process is then
 * ended through the end of its input.
 */
#include "bench/e2e/startup.h"

#include <chrono>

#include "bench/e2e/pipe_process.h"
#include "bench/e2e/plovane_side.h"
#include "bench/e2e/samples.h"

namespace e2e_bench {

std::expected<double, std::string> spawn_to_initialize_ms(
    const std::string& program, const std::vector<std::string>& environment,
    const std::string& error_file) {
  // Building the request before the clock starts keeps its cost out of the figure.
  const std::string request = initialize_request();
  std::string answer;
  // The clock starts before the process is constructed, so the time covers the spawn itself as
  // well as the server's start-up and its first answer.
  const auto start = Clock::now();
  PipeProcess server(program, {}, environment, error_file);
  if (!server.started()) return std::unexpected("cannot start " + program);
  const bool answered =
      server.write(request) && server.read_line(answer, Clock::now() + std::chrono::seconds(10));
  // The clock stops before the answer is checked, so parsing the response is not timed.
  const auto stop = Clock::now();
  if (!answered) return std::unexpected(program + " did not answer initialize");
  if (!is_initialize_response(answer)) {
    // Only the first 300 characters of an unexpected answer go into the error, so a long line
    // cannot flood it.
    return std::unexpected(program + " answered initialize with: " + answer.substr(0, 300));
  }
  // Closing stdin is the end of input the servers wait for. The wait's result is ignored because
  // the timing has already been taken.
  server.close_input();
  (void)server.wait(std::chrono::seconds(5));
  return std::chrono::duration<double, std::milli>(stop - start).count();
}

std::expected<Figure, std::string> measure_startup(const std::string& plovane,
                                                   const std::string& trivial,
                                                   const std::vector<std::string>& environment,
                                                   const std::string& logs, std::size_t spawns) {
  std::vector<double> plovane_starts;
  std::vector<double> trivial_starts;
  // Within each spawn the trivial server goes first and plovane second, so drift in the machine's
  // load falls on both sides alike.
  for (std::size_t spawn = 0; spawn < spawns; ++spawn) {
    auto trivial_start = spawn_to_initialize_ms(trivial, environment, logs + "/trivial.stderr");
    if (!trivial_start) return std::unexpected(trivial_start.error());
    trivial_starts.push_back(*trivial_start);
    auto plovane_start = spawn_to_initialize_ms(plovane, environment, logs + "/plovane.stderr");
    if (!plovane_start) return std::unexpected(plovane_start.error());
    plovane_starts.push_back(*plovane_start);
  }
  // The target is a ratio of at most 2: plovane's median may be at most twice the trivial
  // server's.
  return Figure{"spawn to initialize response, median",
                "ms",
                median(plovane_starts),
                median(trivial_starts),
                Figure::Target::RatioAtMost,
                2};
}

}  // namespace e2e_bench

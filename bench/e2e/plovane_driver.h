#pragma once

#include <expected>
#include <string>
#include <vector>

#include "bench/e2e/bare_client.h"
#include "bench/e2e/pipe_process.h"
#include "bench/e2e/workload.h"

namespace plv::e2e_bench {

// plovane driven over its pipes as an MCP host drives it. Every answer is checked to the byte
// (id, result, text) once its timing is over, so a fast wrong answer fails the run.
class PlovaneDriver {
 public:
  explicit PlovaneDriver(PipeProcess& server) : server_(server) {}

  // initialize, its response, then notifications/initialized.
  [[nodiscard]] std::expected<void, std::string> handshake();
  [[nodiscard]] std::expected<SequentialFigures, std::string> sequential(const Workload& work);
  [[nodiscard]] std::expected<double, std::string> in_flight_calls_per_second(const Workload& work);
  [[nodiscard]] std::expected<double, std::string> large_median_ms(const Workload& work);

 private:
  // Sends one call and reads one line into `answer`; false when no line came in time.
  bool call(const std::string& request, std::string& answer);

  PipeProcess& server_;
  int next_id_ = 1;
};

// The initialize request with id 1, as a host sends it.
[[nodiscard]] std::string initialize_request();
// Whether a line is a successful response to that request (id 1, a result with a protocol
// version).
[[nodiscard]] bool is_initialize_response(const std::string& line);

}  // namespace plv::e2e_bench

#pragma once

#include "bench/e2e/pipe_process.h"
#include "bench/e2e/side.h"

namespace e2e_bench {

// plovane driven over its pipes as an MCP host drives it. Every answer must be exactly the
// expected line (id, result, text), checked once its timing is over, so a fast wrong answer
// fails the run.
class PlovaneSide final : public Side {
 public:
  explicit PlovaneSide(PipeProcess& server) : server_(server) {}

  // initialize, its response, then notifications/initialized.
  [[nodiscard]] std::expected<void, std::string> handshake();

  std::expected<void, std::string> warm_up(std::size_t calls) override;
  std::expected<std::vector<double>, std::string> current_user_calls(std::size_t calls) override;
  std::expected<double, std::string> cpu_seconds() override;
  std::expected<double, std::string> in_flight_rate(std::size_t calls,
                                                    std::size_t in_flight) override;
  std::expected<std::vector<double>, std::string> list_users_calls(std::size_t calls,
                                                                   Framing framing) override;
  std::expected<long, std::string> peak_resident_kb() override;
  std::expected<long, std::string> page_faults() override;

 private:
  // Sequential calls of one tool: each request written, its answer read and timed (in
  // `unit_us`), all checked at the end.
  std::expected<std::vector<double>, std::string> calls(std::size_t count, std::string_view tool,
                                                        std::string_view arguments,
                                                        std::string_view text_in_line,
                                                        double unit_us);

  PipeProcess& server_;
  int next_id_ = 1;
};

// The initialize request with id 1, as a host sends it.
[[nodiscard]] std::string initialize_request();
// Whether a line is a successful response to that request (id 1, a result with a protocol
// version).
[[nodiscard]] bool is_initialize_response(const std::string& line);

}  // namespace e2e_bench

#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "bench/e2e/tracker_data.h"

namespace e2e_bench {

// One side of the comparison (plovane over its pipes, or the bare libcurl client): the same
// calls against the same tracker, timed, and every answer checked once its timing is over.
class Side {
 public:
  virtual ~Side() = default;

  // get_current_user calls, untimed.
  virtual std::expected<void, std::string> warm_up(std::size_t calls) = 0;
  // Sequential get_current_user calls: the time of each, in µs.
  virtual std::expected<std::vector<double>, std::string> current_user_calls(std::size_t calls) = 0;
  // The CPU time the side has used so far, in seconds.
  virtual std::expected<double, std::string> cpu_seconds() = 0;
  // get_current_user calls with `in_flight` of them running at once: the calls per second.
  virtual std::expected<double, std::string> in_flight_rate(std::size_t calls,
                                                            std::size_t in_flight) = 0;
  // Sequential list_users {"top":20000} calls, their answers in the given framing: the time of
  // each, in ms.
  virtual std::expected<std::vector<double>, std::string> list_users_calls(std::size_t calls,
                                                                           Framing framing) = 0;
  // The peak resident memory of the side so far, in kB.
  virtual std::expected<long, std::string> peak_resident_kb() = 0;
  // The page faults the side has taken so far (minor ones: pages the process had to be given).
  virtual std::expected<long, std::string> page_faults() = 0;
};

}  // namespace e2e_bench

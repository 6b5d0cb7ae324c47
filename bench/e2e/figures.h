#pragma once

#include <sys/types.h>

#include <expected>
#include <string>
#include <vector>

#include "bench/e2e/report.h"
#include "bench/e2e/side.h"
#include "bench/e2e/workload.h"

namespace e2e_bench {

// The call figures of one session of each side: sequential get_current_user (p50, p99, CPU
// per call), calls in flight, list_users answered with a Content-Length and chunked, then the
// peak resident memory. `notes` says how many page faults each list_users call took and how
// the two framings compare; with the tracker's pid, also how busy the tracker was during the
// calls in flight.
[[nodiscard]] std::expected<std::vector<Figure>, std::string> measure_calls(
    Side& plovane, Side& bare, const Workload& work, pid_t tracker_pid, std::string& notes);

}  // namespace e2e_bench

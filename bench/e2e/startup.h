#pragma once

#include <expected>
#include <string>
#include <vector>

#include "bench/e2e/report.h"

namespace e2e_bench {

// The time from spawning `program` to reading its answer to initialize, in ms; the process is
// then told to end by the end of its input (and killed if it does not end promptly).
[[nodiscard]] std::expected<double, std::string> spawn_to_initialize_ms(
    const std::string& program, const std::vector<std::string>& environment,
    const std::string& error_file);

// Spawn to initialize response of plovane beside the trivial server: `spawns` each, taking
// turns, the medians set side by side.
[[nodiscard]] std::expected<Figure, std::string> measure_startup(
    const std::string& plovane, const std::string& trivial,
    const std::vector<std::string>& environment, const std::string& logs, std::size_t spawns);

}  // namespace e2e_bench

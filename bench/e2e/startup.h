#pragma once

#include <expected>
#include <string>
#include <vector>

namespace plv::e2e_bench {

// The time from spawning `program` to reading its answer to initialize, in ms; the process is
// then told to end by the end of its input (and killed if it does not end promptly).
[[nodiscard]] std::expected<double, std::string> spawn_to_initialize_ms(
    const std::string& program, const std::vector<std::string>& environment,
    const std::string& error_file);

}  // namespace plv::e2e_bench

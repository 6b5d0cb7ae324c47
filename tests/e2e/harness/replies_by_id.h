#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/harness/child_process.h"

namespace e2e {

// Reads the replies to calls 0 to count - 1 and gives each by its id, or nothing for an id that
// got none within `next_reply` of the one before. What does not belong (a line of another form,
// an unknown id, a second reply) fails the test.
[[nodiscard]] std::vector<std::optional<std::string>> replies_by_id(
    ChildProcess& server, int count, std::chrono::milliseconds next_reply);

}  // namespace e2e

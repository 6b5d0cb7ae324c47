#pragma once

#include <chrono>
#include <string_view>

namespace plv::log {

// Writes every byte to the file descriptor, in one write(2) unless the kernel takes less;
// retries on EINTR, and waits for a full non-blocking descriptor until `deadline` at most. False
// when the descriptor fails (a closed pipe, say) or the deadline passed first. A blocking
// descriptor that takes nothing holds the caller in write(2): only the log's own writer thread,
// and a process without one, write this way.
[[nodiscard]] bool write_all(int fd, std::string_view bytes,
                             std::chrono::steady_clock::time_point deadline);

}  // namespace plv::log

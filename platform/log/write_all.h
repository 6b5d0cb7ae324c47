#pragma once

#include <string_view>

namespace plv::log {

// Writes every byte to the file descriptor, in one write(2) unless the kernel takes less;
// retries on EINTR and waits out a full non-blocking descriptor. False when the descriptor
// fails (a closed pipe, say).
[[nodiscard]] bool write_all(int fd, std::string_view bytes);

}  // namespace plv::log

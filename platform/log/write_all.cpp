/*
 * Writes a whole buffer to a descriptor, looping over partial writes and EINTR, and polls for room
 * only when a non-blocking descriptor reports EAGAIN, within the caller's deadline.
 */
#include "platform/log/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace plv::log {

bool write_all(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
  using namespace std::chrono;
  // Bounded: each pass takes bytes or waits out the time that is left, which only shrinks.
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written == 0) return false;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    // Rounded up, so that 0.4 ms left waits 1 ms rather than giving up with time still left.
    const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd watched{.fd = fd, .events = POLLOUT, .revents = 0};
    const int wait = static_cast<int>(std::min<decltype(left)>(left, 60'000));
    if (::poll(&watched, 1, wait) < 0 && errno != EINTR) return false;
  }
  return true;
}

}  // namespace plv::log

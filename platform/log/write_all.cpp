#include "platform/log/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace plv::log {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      // A descriptor inherited in non-blocking mode: wait until it takes bytes again rather
      // than treat a full pipe as a closed one.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd watched{.fd = fd, .events = POLLOUT, .revents = 0};
        if (::poll(&watched, 1, -1) < 0 && errno != EINTR) return false;
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace plv::log

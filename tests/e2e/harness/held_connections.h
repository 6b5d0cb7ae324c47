#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>

namespace e2e {

// The TCP connections to 127.0.0.1:`port` that the process holds now: sockets of its own
// (/proc/<pid>/fd) whose peer is that port (/proc/<pid>/net/tcp) and that it has not ended, that
// is connecting, established or ended by the peer only. A socket it has shut down or closed no
// longer counts, though the peer may not have seen the end yet. Nothing once the process is gone.
//
// The descriptors are listed first and their states read after: a socket counted was open when
// the list was made and not ended yet when its state was read, so every socket counted was held
// at the moment of the list, and a sample never says more than the process held at once.
[[nodiscard]] std::optional<std::size_t> connections_held(pid_t pid, std::uint16_t port);

// Samples connections_held from a thread of its own, about every millisecond, until stopped or
// for `bound` at most, and keeps the most it saw: a lower bound of the most the process held at
// once, never more.
class HeldConnectionsWatch {
 public:
  HeldConnectionsWatch(pid_t pid, std::uint16_t port,
                       std::chrono::milliseconds bound = std::chrono::minutes(10));
  ~HeldConnectionsWatch();
  HeldConnectionsWatch(const HeldConnectionsWatch&) = delete;
  HeldConnectionsWatch& operator=(const HeldConnectionsWatch&) = delete;

  // Ends the sampling; the most seen.
  std::size_t stop();

 private:
  std::atomic<bool> stopping_{false};
  std::size_t most_ = 0;
  std::thread thread_;
};

}  // namespace e2e

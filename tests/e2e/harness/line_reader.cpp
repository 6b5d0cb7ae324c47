/*
 * Buffers bytes from a descriptor and hands them out as lines, chunks or everything at once. fill
 * is the only place that waits: each public call computes one deadline, so the several fills it
 * makes all share a single bound.
 */
#include "tests/e2e/harness/line_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

namespace e2e {

bool LineReader::fill(std::chrono::steady_clock::time_point deadline, std::size_t most) {
  if (ended_) return false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Truncation to whole milliseconds turns less than a millisecond left into a zero-timeout
    // poll, which still looks once.
    if (left.count() < 0) return false;
    pollfd watched{.fd = fd_, .events = POLLIN, .revents = 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    std::array<char, CHUNK_BYTES> chunk;
    const auto count = ::read(fd_, chunk.data(), std::min(most, chunk.size()));
    if (count < 0 && errno == EINTR) continue;
    // poll reports readiness at end of file too; a read of 0 then marks the stream ended for good,
    // so every later fill returns false at once.
    if (count <= 0) {
      ended_ = true;
      return false;
    }
    buffer_.append(chunk.data(), static_cast<std::size_t>(count));
    return true;
  }
}

std::optional<std::string> LineReader::read_line(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (const auto newline = buffer_.find('\n'); newline != std::string::npos) {
      std::string line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      return line;
    }
    // After the end, a last piece without a newline is never returned here; it stays for
    // read_to_end or read_some.
    if (!fill(deadline)) return std::nullopt;
  }
}

std::string LineReader::read_to_end(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (fill(deadline)) {
  }
  std::string all = std::move(buffer_);
  // A moved-from string is valid but unspecified, so clear makes the buffer surely empty.
  buffer_.clear();
  return all;
}

std::optional<std::string> LineReader::read_some(std::chrono::milliseconds bound,
                                                 std::size_t most) {
  // Buffered bytes are handed out before any read: with 10 held and most 4, 4 are returned and 6
  // stay.
  if (buffer_.empty() && !fill(std::chrono::steady_clock::now() + bound, most)) {
    return std::nullopt;
  }
  std::string some = buffer_.substr(0, most);
  buffer_.erase(0, some.size());
  return some;
}

bool LineReader::wait_for_full_pipe(std::chrono::milliseconds bound) const {
  const int capacity = ::fcntl(fd_, F_GETPIPE_SZ);
  if (capacity <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // The kernel says nothing when a pipe fills up: its content is looked at every millisecond.
  for (;;) {
    int held = 0;
    if (::ioctl(fd_, FIONREAD, &held) != 0) return false;
    if (held >= capacity) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace e2e

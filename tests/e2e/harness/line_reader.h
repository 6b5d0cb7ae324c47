#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace e2e {

// Reads lines from a file descriptor (the read end of a pipe) with a bound on every wait.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  // The next line without its "\n"; nothing when the bound passes first or the stream ends.
  [[nodiscard]] std::optional<std::string> read_line(std::chrono::milliseconds bound);
  // Everything up to the end of the stream (what came before the bound passed, otherwise).
  [[nodiscard]] std::string read_to_end(std::chrono::milliseconds bound);
  // What has been taken in already, or else what one read of at most `most` bytes gives, as a
  // peer that reads in small steps does; nothing when the bound passes first or the stream ends.
  [[nodiscard]] std::optional<std::string> read_some(std::chrono::milliseconds bound,
                                                     std::size_t most);
  [[nodiscard]] bool at_end() const { return ended_; }
  // Waits, reading nothing, until the pipe holds all it can: a writer's write has then stopped
  // part-way, and any line longer than what it took is cut. False if the bound passed first.
  [[nodiscard]] bool wait_for_full_pipe(std::chrono::milliseconds bound) const;

 private:
  // Waits for and takes in one chunk of at most `most` bytes; false when nothing came within the
  // time left.
  bool fill(std::chrono::steady_clock::time_point deadline, std::size_t most = CHUNK_BYTES);

  static constexpr std::size_t CHUNK_BYTES = 65536;

  int fd_;
  std::string buffer_;
  bool ended_ = false;
};

}  // namespace e2e

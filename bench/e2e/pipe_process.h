#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e_bench {

using Clock = std::chrono::steady_clock;

// A program started with its standard input and output on pipes, as an MCP host starts a
// server; its standard error goes to a file. Lines are read with one scan over each byte, so
// reading a large answer costs the reader little. A child still running at the end is killed.
class PipeProcess {
 public:
  // `environment` is the whole environment ("NAME=value" each); nothing is inherited.
  PipeProcess(const std::string& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment, const std::string& error_file);
  ~PipeProcess();
  PipeProcess(const PipeProcess&) = delete;
  PipeProcess& operator=(const PipeProcess&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0; }
  [[nodiscard]] pid_t pid() const { return pid_; }

  // Writes all bytes; false when the child no longer reads.
  bool write(std::string_view bytes);
  // The next line without its "\n" into `line` (its capacity is reused); false when the
  // deadline passes or the output ends first.
  bool read_line(std::string& line, Clock::time_point deadline);
  void close_input();
  void send_signal(int number);
  // The exit status as waitpid gives it, once the child has ended within the bound.
  [[nodiscard]] std::optional<int> wait(std::chrono::milliseconds bound);

 private:
  bool fill(Clock::time_point deadline);

  pid_t pid_ = -1;
  int in_fd_ = -1;
  int out_fd_ = -1;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;    // first unread byte
  std::size_t scanned_ = 0;  // bytes from begin_ already known to hold no newline
  std::size_t end_ = 0;      // one past the last byte read
  std::optional<int> status_;
};

}  // namespace e2e_bench

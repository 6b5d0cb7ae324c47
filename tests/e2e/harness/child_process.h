#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness/line_reader.h"

namespace e2e {

struct ExitStatus {
  bool exited = false;  // false: ended by a signal
  int code = 0;         // the exit status, when exited
  int signal = 0;       // the signal, otherwise

  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

[[nodiscard]] inline ExitStatus exited_with(int code) { return {.exited = true, .code = code}; }
[[nodiscard]] inline ExitStatus killed_by(int signal) {
  return {.exited = false, .signal = signal};
}

// Where the child's standard error goes: a pipe of its own, or the pipe of its standard output,
// as with "2>&1" (err() then reads nothing).
enum class ErrorStream : std::uint8_t { OwnPipe, SharedWithOutput };

// The file status flags (F_GETFL) of the open file descriptions that are a child's standard
// input and output.
struct StandardFlags {
  int input = -1;
  int output = -1;

  friend bool operator==(const StandardFlags&, const StandardFlags&) = default;
};

// What the child's standard descriptors are made of. `closed`: the child starts without these
// descriptors (0, 1, 2), as a shell's "<&-" starts it; our end of each reads end of file or
// fails to write at once. `sockets`: standard input and output are ends of socket pairs, one
// direction each, instead of pipes.
struct StandardSetup {
  std::array<bool, 3> closed{};
  bool sockets = false;
};

// A program started with its standard input, output and error on pipes (or as StandardSetup
// says). Every wait on it is
// bounded by its caller. A child still running when this ends is killed and reaped.
class ChildProcess {
 public:
  // `environment` is the whole environment, "NAME=value" each; nothing is inherited. With
  // `keep_standard_ends`, this also holds the child's own ends of its input and output pipes, to
  // read their flags at any time (standard_flags); its output then never reaches its end.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment,
               ErrorStream error_stream = ErrorStream::OwnPipe, bool keep_standard_ends = false,
               const StandardSetup& setup = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0; }
  [[nodiscard]] pid_t pid() const { return pid_; }

  // False when the child no longer reads its input.
  bool write(std::string_view bytes);
  bool send_line(std::string_view line);
  void close_input();
  // Closes our end of the child's standard output, as a peer that stops listening does.
  void close_output();

  [[nodiscard]] LineReader& out() { return out_; }
  [[nodiscard]] LineReader& err() { return err_; }

  // Only with keep_standard_ends: the flags as they were when the child started, and now.
  [[nodiscard]] StandardFlags standard_flags_at_start() const { return flags_at_start_; }
  [[nodiscard]] StandardFlags standard_flags() const;

  void send_signal(int number);
  // The exit status once the child has ended; nothing when it still runs after the bound.
  [[nodiscard]] std::optional<ExitStatus> wait(std::chrono::milliseconds bound);

 private:
  pid_t pid_ = -1;
  int in_fd_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  int child_in_fd_ = -1;
  int child_out_fd_ = -1;
  StandardFlags flags_at_start_;
  LineReader out_{-1};
  LineReader err_{-1};
  std::optional<ExitStatus> status_;
};

}  // namespace e2e

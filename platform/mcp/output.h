#pragma once

#include <mutex>
#include <string>

namespace plv::mcp {

// The protocol's output: whole lines on one file descriptor, one writer at a time, so that two
// responses never interleave. Nothing else may write to that descriptor.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}

  // Writes the line and a "\n". Once the descriptor has failed (the peer closed it) or the
  // output was closed, lines are dropped.
  void write_line(std::string line);

  // From now on every line is dropped; a line being written is finished first. Used when the
  // service is abandoned, so that the process can end without cutting a line short.
  void close();

 private:
  std::mutex mutex_;
  int fd_;
  bool open_ = true;
};

}  // namespace plv::mcp

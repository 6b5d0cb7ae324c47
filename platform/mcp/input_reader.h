#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "platform/mcp/line_splitter.h"

namespace plv::mcp {

// Reads the protocol's input, a file descriptor it does not own, on the event loop: a pipe, a
// socket or a terminal is waited on without blocking the loop, and a regular file (which cannot
// be waited on, and whose reads never block) is simply read. Input is read only while an item is
// asked for, so a peer that sends faster than requests are taken in holds at most one chunk here.
//
// Everything happens on the executor it was made with; it must outlive every next() in flight.
class InputReader {
 public:
  InputReader(const asio::any_io_executor& executor, int fd, std::size_t max_line_bytes);
  // Leaves the descriptor open.
  ~InputReader();
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  // The next line, or End or ReadFailed once the input is over (and End after that). Nothing
  // when the read was cancelled, by cancel() or by the awaiting operation's cancellation.
  [[nodiscard]] asio::awaitable<std::optional<InputItem>> next();

  // Ends a read in progress; the next next() reads again.
  void cancel();

 private:
  void end_with(InputItem last);

  asio::posix::stream_descriptor stream_;
  asio::error_code unusable_;  // why the descriptor could not be taken on, if it could not
  LineSplitter splitter_;
  std::vector<char> buffer_;
  std::deque<InputItem> ready_;  // the lines of the last chunk not handed out yet
  bool ended_ = false;
};

}  // namespace plv::mcp

#pragma once

#include <asio/error.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>

#include "platform/mcp/line_splitter.h"

namespace plv::mcp {

using InputChannel = asio::experimental::concurrent_channel<void(asio::error_code, InputItem)>;

// Shared between the reader thread and its owner, which may go first.
struct ReaderFlags {
  std::atomic<bool> stopped{false};   // the owner wants no more items
  std::atomic<bool> finished{false};  // the thread has left its loop
};

// Reads a file descriptor on a thread of its own with blocking reads (which work alike for
// pipes, files and terminals) and sends every line, then End or ReadFailed, into the channel.
// A full channel holds the thread back, so a peer that sends faster than requests are taken in
// cannot pile up lines in memory.
class InputReader {
 public:
  InputReader(int fd, std::size_t max_line_bytes, std::shared_ptr<InputChannel> channel);
  // Closes the channel. The thread is joined when it has ended; one still blocked in a read is
  // left to end with the process, holding only what it shares.
  ~InputReader();
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

 private:
  std::shared_ptr<InputChannel> channel_;
  std::shared_ptr<ReaderFlags> flags_;
  std::thread thread_;
};

}  // namespace plv::mcp

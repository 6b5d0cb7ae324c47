#pragma once

#include <asio/any_io_executor.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/memory/budget.h"

namespace plv::mcp {

// The protocol's output: whole lines on a file descriptor it does not own, written on the event
// loop in the order they were handed in. Callers only queue a line and the write waits for the
// descriptor, so a peer that stops reading leaves a write pending and never holds up the loop.
// Nothing else may write to that descriptor.
//
// The bytes not yet written are charged to a memory budget until they are written or dropped:
// answers a peer does not read count against what the process may hold.
//
// Every member must be called on the executor it was made with.
class Output {
 public:
  // `linger`: how long lines still queued when the output is dropped are given.
  Output(const asio::any_io_executor& executor, int fd, std::chrono::steady_clock::duration linger,
         memory::Budget& budget = memory::Budget::process());
  // Queued lines are still written for at most the linger time, then dropped; a write that the
  // peer does not take is then given up.
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Queues the line; a "\n" is added. Once the output is sealed or closed, or the descriptor has
  // failed (the peer closed it), lines are dropped.
  void write_line(std::string line);

  // From now on new lines are dropped; those queued already are still written.
  void seal();

  // From now on every line is dropped, those queued included. The lines being written, if any,
  // are not cut short by this, though they may be by the end of the process.
  void close();

  // The bytes not yet written: those of the queued lines and of the ones being written.
  [[nodiscard]] std::size_t unwritten_bytes() const;

  // Called, on the executor, whenever the unwritten bytes have gone down. It must not call back
  // into the output.
  void on_progress(std::function<void()> progress);

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::chrono::steady_clock::duration linger_;
};

}  // namespace plv::mcp

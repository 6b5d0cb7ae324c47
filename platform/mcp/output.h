#pragma once

#include <asio/any_io_executor.hpp>
#include <cstddef>
#include <cstdint>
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
  Output(const asio::any_io_executor& executor, int fd,
         memory::Budget& budget = memory::Budget::process());
  // Whatever is not written yet is dropped and a pending write is given up, even part-way
  // through a line: an owner that wants its lines out waits for them first.
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Queues the line; a "\n" is added. Once the output is sealed or stopped, or the descriptor
  // has failed (the peer closed it), lines are dropped.
  void write_line(std::string line);

  // From now on new lines are dropped; those queued already are still written.
  void seal();

  // From now on nothing more is begun: every line not begun yet is dropped, those queued and
  // those of the write in progress alike, and only the rest of the line that a write has cut,
  // if any, is still written. The peer then sees whole lines only, unless it stops taking bytes
  // in the middle of that one.
  void stop_at_line_end();

  // The bytes not yet written: those of the queued lines and of the ones being written.
  [[nodiscard]] std::size_t unwritten_bytes() const;

  // Every byte the descriptor has taken so far: it grows, write by write, for as long as the
  // peer reads, however many lines one write holds.
  [[nodiscard]] std::uint64_t written_bytes() const;

  // Called, on the executor, whenever the unwritten bytes have gone down. It must not call back
  // into the output.
  void on_progress(std::function<void()> progress);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace plv::mcp

#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace plv::mcp {

// The protocol's output: whole lines on one file descriptor, written by a thread of its own in
// the order they were handed in. Callers only queue a line, so a peer that stops reading holds
// up that thread alone, never the runtime. Nothing else may write to that descriptor.
//
// All members are safe from any thread.
class Output {
 public:
  // `linger`: how long the destructor still gives lines that are queued.
  Output(int fd, std::chrono::steady_clock::duration linger);
  // Waits for the queued lines to be written, for at most the linger time, drops the rest and
  // stops the thread: joined when it is idle, otherwise left to end with its write (or with the
  // process), holding only what it shares.
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Queues the line; a "\n" is added. Once the output is sealed or closed, or the descriptor has
  // failed (the peer closed it), lines are dropped.
  void write_line(std::string line);

  // From now on new lines are dropped; those queued already are still written.
  void seal();

  // From now on every line is dropped, those queued included. The line being written, if any, is
  // not cut short by this, though it may be by the end of the process.
  void close();

  // The bytes not yet written: those of the queued lines and of the one being written.
  [[nodiscard]] std::size_t unwritten_bytes() const;

  // Arranges for `ready` to be called once at most `bytes` are unwritten, on the writer thread
  // and under the output's lock: it must be brief and must not call back into the output. False,
  // with nothing arranged, when that holds already.
  [[nodiscard]] bool when_unwritten_at_most(std::size_t bytes, std::function<void()> ready);

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::chrono::steady_clock::duration linger_;
  std::thread thread_;
};

}  // namespace plv::mcp

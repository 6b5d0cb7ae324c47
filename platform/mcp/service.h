#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/mcp/budget_gate.h"
#include "platform/mcp/input_reader.h"
#include "platform/mcp/message.h"
#include "platform/mcp/output.h"
#include "platform/mcp/request.h"
#include "platform/mcp/task_loops.h"

namespace plv::mcp {

struct ServiceOptions {
  int input_fd = 0;
  int output_fd = 1;
  // How long responses of running requests are still awaited once the input has ended, and
  // once the service has been cancelled.
  std::chrono::steady_clock::duration drain_time = std::chrono::seconds(5);
  std::chrono::steady_clock::duration cancelled_drain_time = std::chrono::seconds(2);
  // A longer input line is answered with the parse error without being kept.
  std::size_t max_line_bytes = std::size_t{64} << 20;
  // Past this many bytes waiting to be written (a peer that does not read), no further input is
  // taken in until half of them are written: responses cannot pile up without bound.
  std::size_t max_unwritten_bytes = std::size_t{64} << 20;
  // With this many requests running, no further input is taken in until one of them ends, so
  // that whatever the peer sends, the requests in hand (their connections, their bodies and
  // their answers) stay bounded.
  std::size_t max_running_requests = 256;
  // With task loops given, a request that arrives while this many run on the reading loop is
  // placed on one of them instead: calls one after another never leave the reading loop.
  std::size_t busy_loop_requests = 4;
  // Once serving has ended, the lines still waiting for the output are written for as long as it
  // keeps taking bytes, however slowly; once it has taken none for this long, the lines not begun
  // are dropped, and the one it has cut, if any, is still given as long again to end whole. As
  // long as the drain: a host that takes nothing for that long has stopped reading.
  std::chrono::steady_clock::duration output_stall_time = std::chrono::seconds(5);
  // Once the service is abandoned (at a signal, or when the input ends before initialize: the
  // process ends now), the line the output has cut, if any, gets only this long without progress
  // to end whole: as short as the log's last writes get, so that the process ends within about a
  // second whatever the output does.
  std::chrono::steady_clock::duration abandoned_line_time = std::chrono::milliseconds(500);
  // What the process lets its calls hold. Answers not yet written are charged to it, and while
  // it is over no further input is taken in: a peer that reads slowly then slows the calls down
  // (their transfers wait for room too) instead of growing the process, and a call that waits
  // for room has not started yet.
  memory::Budget* budget = &memory::Budget::process();
};

// The MCP service on a line-framed input and output: it reads messages in order, answers what
// the protocol itself answers (the parse error, ping before initialize), runs every other
// request in a task of its own through the handler and writes each response as its task
// completes.
//
// Everything runs on `executor`, the event loop, without locks: handshake() and serve() must be
// awaited, one after the other, by a coroutine on it, and the handler's tasks run there too,
// except those placed on `task_loops` (when given) while the loop is busy: the handler must then
// be safe to run on several threads at once. Make it with std::make_shared: running tasks hold a
// share of it.
class Service : public std::enable_shared_from_this<Service> {
 public:
  Service(asio::any_io_executor executor, Handler handler, ServiceOptions options,
          std::shared_ptr<TaskLoops> task_loops = nullptr);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Starts reading and completes once initialize has been answered: requests before it are
  // served as usual, a ping is answered by the layer. Fails with "connection closed: initialize
  // request" when the input ends first.
  [[nodiscard]] asio::awaitable<std::expected<void, std::string>> handshake();

  // Serves until the input ends (or cancel() is called), then waits for the responses of running
  // requests for at most the drain time, and for the output to take them as long as it keeps
  // taking bytes (see output_stall_time). Stops at once when the awaiting operation is cancelled;
  // abandon() then ends the output.
  [[nodiscard]] asio::awaitable<void> serve();

  // Stops reading; serve() then drains for the shorter time. Safe from any thread.
  void cancel();

  // Drops every response not begun yet, for an end that does not wait for running requests, and
  // completes once the output has ended at a line boundary: the rest of a response that a write
  // has cut is still written while the output takes its bytes, for at most the abandoned line
  // time without progress. Never blocks the loop, however stalled the output is. Awaited instead
  // of serve(), or once it has returned.
  [[nodiscard]] asio::awaitable<void> abandon();

  [[nodiscard]] const Peer& peer() const { return *peer_; }

 private:
  [[nodiscard]] asio::awaitable<std::optional<InputItem>> next_item();
  // Handles one input item; false when the input has ended.
  [[nodiscard]] asio::awaitable<bool> take(InputItem item);
  [[nodiscard]] asio::awaitable<void> handle_line(std::string line);
  [[nodiscard]] asio::awaitable<void> answer_initialize(Message message);
  static void handle_notification(const Message& message);
  void start_task(Message message);
  void task_finished(bool on_this_loop);
  [[nodiscard]] asio::awaitable<void> drain(std::chrono::steady_clock::duration limit);
  [[nodiscard]] asio::awaitable<void> flush();
  // Stops the output at the end of the line it is writing, and waits for that end for as long as
  // the output takes bytes, until it has taken none for `stall`.
  [[nodiscard]] asio::awaitable<void> end_output(std::chrono::steady_clock::duration stall);

  enum class WaitEnd : std::uint8_t { Ready, TimedOut, Interrupted };
  // Waits until `ready()` holds, re-checking it whenever a request ends or the output makes
  // progress, until `deadline` at most. Interrupted when the awaiting operation is cancelled and,
  // if `ends_on_cancel`, when cancel() is called.
  [[nodiscard]] asio::awaitable<WaitEnd> wait_until(std::function<bool()> ready,
                                                    std::chrono::steady_clock::time_point deadline,
                                                    bool ends_on_cancel);
  // Waits for the output to have written all it holds, for as long as it keeps taking bytes:
  // TimedOut once it has taken none for `stall`.
  [[nodiscard]] asio::awaitable<WaitEnd> write_out(std::chrono::steady_clock::duration stall);
  void wake();

  asio::any_io_executor executor_;
  std::shared_ptr<const Handler> handler_;
  ServiceOptions options_;
  Output output_;
  std::shared_ptr<Peer> peer_;
  InputReader reader_;
  asio::steady_timer wake_timer_;
  BudgetGate budget_gate_;

  std::shared_ptr<TaskLoops> task_loops_;

  std::size_t running_ = 0;
  std::size_t running_here_ = 0;  // of those, the ones on this loop
  bool waiting_ = false;          // wait_until() is asleep on wake_timer_
  bool woken_ = false;            // and wake() has ended that sleep
  bool initialized_ = false;
  bool input_ended_ = false;
  bool cancelled_ = false;
};

}  // namespace plv::mcp

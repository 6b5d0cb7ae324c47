#include "platform/mcp/service.h"

#include <asio/bind_executor.hpp>
#include <asio/cancellation_state.hpp>
#include <asio/co_spawn.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <exception>
#include <new>
#include <utility>

#include "platform/log/fatal.h"
#include "platform/log/logger.h"

namespace plv::mcp {

namespace {

constexpr std::string_view TARGET = "plv::mcp";
constexpr auto AS_TUPLE = asio::experimental::as_tuple(asio::use_awaitable);
constexpr std::string_view OUT_OF_MEMORY = "out of memory: this call was given up";

// One request from its handler call to its response line. Everything it uses is its own.
//
// A request whose memory runs out ends with its own error: what it built is freed as its frames
// unwind, so its error line can still be made, and every other request goes on.
asio::awaitable<std::string> answer_request(std::shared_ptr<const Handler> handler, Request request,
                                            RequestContext context) {
  const json::Value id = context.id;
  try {
    auto outcome = co_await (*handler)(std::move(request), std::move(context));
    // Consumed: a tool's text becomes the line in its own buffer.
    co_return response_line(id, std::move(outcome));
  } catch (const std::bad_alloc&) {
  }
  co_return response_line(
      id, Outcome(std::unexpected(ProtocolError{.code = ProtocolError::INTERNAL_ERROR,
                                                .message = std::string(OUT_OF_MEMORY)})));
}

// Awaiting a coroutine throws once the awaiting operation is cancelled, and an asynchronous wait
// begun after the cancellation was signalled does not see it: both look here first.
bool cancelled(const asio::cancellation_state& state) {
  return state.cancelled() != asio::cancellation_type::none;
}

[[noreturn]] void task_threw(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    fatal(std::string("a request task ended by an exception: ") + e.what());
  } catch (...) {
    fatal("a request task ended by an exception");
  }
}

}  // namespace

Service::Service(asio::any_io_executor executor, Handler handler, ServiceOptions options,
                 std::shared_ptr<TaskLoops> task_loops)
    : executor_(std::move(executor)),
      handler_(std::make_shared<const Handler>(std::move(handler))),
      options_(options),
      output_(executor_, options.output_fd, *options.budget),
      peer_(std::make_shared<Peer>()),
      reader_(executor_, options.input_fd, options.max_line_bytes),
      wake_timer_(executor_),
      budget_gate_(*options.budget, executor_, [this] { wake(); }),
      task_loops_(std::move(task_loops)) {
  // The output lives no longer than the service: it is the service's own member.
  output_.on_progress([this] { wake(); });
}

Service::~Service() = default;

asio::awaitable<std::expected<void, std::string>> Service::handshake() {
  const auto self = shared_from_this();
  while (!initialized_) {
    auto item = co_await next_item();
    if (!item) co_return std::unexpected(std::string("service cancelled: initialize request"));
    const bool more = co_await take(std::move(*item));
    if (!more) co_return std::unexpected(std::string("connection closed: initialize request"));
  }
  co_return std::expected<void, std::string>{};
}

asio::awaitable<void> Service::serve() {
  const auto self = shared_from_this();
  while (!input_ended_ && !cancelled_) {
    auto item = co_await next_item();
    if (!item) {
      if (cancelled_) break;
      co_return;  // the wait itself was cancelled: the service is being dropped
    }
    const bool more = co_await take(std::move(*item));
    if (!more) break;
  }
  co_await drain(cancelled_ ? options_.cancelled_drain_time : options_.drain_time);
  const auto state = co_await asio::this_coro::cancellation_state;
  if (cancelled(state)) co_return;
  co_await flush();
  log::debug(TARGET, "serving finished");
}

void Service::cancel() {
  asio::post(executor_, [self = shared_from_this()] {
    self->cancelled_ = true;
    self->reader_.cancel();
    self->wake();
  });
}

asio::awaitable<std::optional<InputItem>> Service::next_item() {
  constexpr auto NO_DEADLINE = std::chrono::steady_clock::time_point::max();
  // A peer that does not read gets no more of its input read either, until the output has
  // caught up by half; and with as many requests running as allowed, none is taken in until
  // one of them ends. The input side holds at most one chunk meanwhile.
  if (output_.unwritten_bytes() > options_.max_unwritten_bytes) {
    const WaitEnd end = co_await wait_until(
        [this] { return output_.unwritten_bytes() <= options_.max_unwritten_bytes / 2; },
        NO_DEADLINE, true);
    if (end != WaitEnd::Ready) co_return std::nullopt;
  }
  if (running_ >= options_.max_running_requests) {
    const WaitEnd end = co_await wait_until(
        [this] { return running_ < options_.max_running_requests; }, NO_DEADLINE, true);
    if (end != WaitEnd::Ready) co_return std::nullopt;
  }
  if (cancelled_) co_return std::nullopt;
  auto item = co_await reader_.next();
  // Nor is a line handled while what the calls of the whole process hold has reached its
  // budget: looked at once it is in, since the budget may have filled while it was awaited.
  if (item && item->kind == InputItem::Kind::Line && !budget_gate_.has_room()) {
    const WaitEnd end =
        co_await wait_until([this] { return budget_gate_.has_room(); }, NO_DEADLINE, true);
    if (end != WaitEnd::Ready) co_return std::nullopt;
  }
  co_return item;
}

asio::awaitable<bool> Service::take(InputItem item) {
  switch (item.kind) {
    case InputItem::Kind::Line: {
      co_await handle_line(std::move(item.text));
      co_return true;
    }
    case InputItem::Kind::TooLong:
      log::warn(TARGET, "input line too long; discarded");
      output_.write_line(parse_error_line());
      co_return true;
    case InputItem::Kind::ReadFailed:
      log::error(TARGET, "reading standard input failed",
                 {log::Field::display("error", item.text)});
      break;
    case InputItem::Kind::End: log::debug(TARGET, "input closed"); break;
  }
  input_ended_ = true;
  co_return false;
}

asio::awaitable<void> Service::handle_line(std::string line) {
  Message message = read_message(line);
  line = {};
  switch (message.kind) {
    case Message::Kind::Invalid: output_.write_line(parse_error_line()); co_return;
    case Message::Kind::PeerResponse:
      log::debug(TARGET, "response from the peer ignored");
      co_return;
    case Message::Kind::Notification: handle_notification(message); co_return;
    case Message::Kind::Request: break;
  }
  if (!initialized_ && message.method == "ping") {
    output_.write_line(response_line(message.id, json::Value(json::Object{})));
    co_return;
  }
  if (!initialized_ && message.method == "initialize") {
    co_await answer_initialize(std::move(message));
    co_return;
  }
  start_task(std::move(message));
}

asio::awaitable<void> Service::answer_initialize(Message message) {
  // Answered in line, so that serving begins only after its response is written.
  const json::Value id = message.id;
  RequestContext context{.id = message.id, .peer = peer_};
  Request request{.method = std::move(message.method), .params = std::move(message.params)};
  auto outcome = co_await (*handler_)(std::move(request), std::move(context));
  const bool accepted = outcome.has_value();
  output_.write_line(response_line(id, outcome));
  if (accepted) initialized_ = true;
}

void Service::handle_notification(const Message& message) {
  if (message.method != "notifications/cancelled") return;  // others need nothing from us
  if (!message.params || !message.params->is_object()) return;
  const json::Value* request_id = message.params->as_object().find("requestId");
  if (request_id == nullptr) return;
  // Nothing here stops a request half-way: a cancelled one still runs to its end and is
  // answered, so the notification is only noted.
  log::debug(TARGET, "request cancelled by the peer",
             {log::Field::display("id", id_key(*request_id))});
}

void Service::start_task(Message message) {
  const bool here = !task_loops_ || running_here_ < options_.busy_loop_requests;
  ++running_;
  if (here) ++running_here_;
  RequestContext context{.id = std::move(message.id), .peer = peer_};
  Request request{.method = std::move(message.method), .params = std::move(message.params)};
  auto answering = answer_request(handler_, std::move(request), std::move(context));
  const auto placed = here ? TaskLoops::Placement{executor_, 0} : task_loops_->place();
  // The answer is written, and the task counted out, on this loop wherever the task ran.
  asio::co_spawn(
      placed.executor, std::move(answering),
      asio::bind_executor(executor_, [self = shared_from_this(), here, loop = placed.loop](
                                         std::exception_ptr error, std::string line) {
        if (error) task_threw(error);
        self->output_.write_line(std::move(line));
        if (!here) self->task_loops_->done(loop);
        self->task_finished(here);
      }));
}

void Service::task_finished(bool on_this_loop) {
  --running_;
  if (on_this_loop) --running_here_;
  wake();
}

asio::awaitable<void> Service::drain(std::chrono::steady_clock::duration limit) {
  if (running_ == 0) co_return;
  log::debug(TARGET, "waiting for running requests", {log::Field::debug("count", running_)});
  const WaitEnd end = co_await wait_until([this] { return running_ == 0; },
                                          std::chrono::steady_clock::now() + limit, false);
  if (end == WaitEnd::TimedOut) {
    log::warn(TARGET, "drain time ran out; abandoning running requests",
              {log::Field::debug("count", running_)});
    // Their responses are dropped; those already queued still get the flush.
    output_.seal();
  }
}

asio::awaitable<void> Service::flush() {
  output_.seal();
  const WaitEnd end = co_await write_out(options_.output_stall_time);
  if (end != WaitEnd::TimedOut) co_return;
  log::warn(TARGET, "standard output is not taking responses; dropping the rest",
            {log::Field::debug("bytes", output_.unwritten_bytes())});
  const auto state = co_await asio::this_coro::cancellation_state;
  if (cancelled(state)) co_return;
  co_await end_output(options_.output_stall_time);
}

asio::awaitable<void> Service::abandon() {
  const auto self = shared_from_this();
  co_await end_output(options_.abandoned_line_time);
}

asio::awaitable<void> Service::end_output(std::chrono::steady_clock::duration stall) {
  output_.stop_at_line_end();
  const WaitEnd end = co_await write_out(stall);
  if (end != WaitEnd::TimedOut) co_return;
  // The peer has stopped reading in the middle of a line: nothing on this side can end it.
  log::warn(TARGET, "standard output stopped taking a response part-way; it stays cut",
            {log::Field::debug("bytes", output_.unwritten_bytes())});
}

asio::awaitable<Service::WaitEnd> Service::write_out(std::chrono::steady_clock::duration stall) {
  // Each round ends on bytes taken, of which there are only so many: no new line is accepted.
  while (output_.unwritten_bytes() > 0) {
    const auto state = co_await asio::this_coro::cancellation_state;
    if (cancelled(state)) co_return WaitEnd::Interrupted;
    const std::uint64_t taken = output_.written_bytes();
    const WaitEnd end = co_await wait_until(
        [this, taken] {
          return output_.unwritten_bytes() == 0 || output_.written_bytes() != taken;
        },
        std::chrono::steady_clock::now() + stall, false);
    if (end != WaitEnd::Ready) co_return end;
  }
  co_return WaitEnd::Ready;
}

asio::awaitable<Service::WaitEnd> Service::wait_until(
    std::function<bool()> ready, std::chrono::steady_clock::time_point deadline,
    bool ends_on_cancel) {
  while (!ready()) {
    if (ends_on_cancel && cancelled_) co_return WaitEnd::Interrupted;
    // A wait begun after the cancellation was signalled would not see it.
    const auto state = co_await asio::this_coro::cancellation_state;
    if (cancelled(state)) co_return WaitEnd::Interrupted;
    wake_timer_.expires_at(deadline);
    waiting_ = true;
    woken_ = false;
    auto [error] = co_await wake_timer_.async_wait(AS_TUPLE);
    waiting_ = false;
    if (!error) co_return ready() ? WaitEnd::Ready : WaitEnd::TimedOut;
    // Cancelled without a wake: the awaiting operation itself was cancelled.
    if (!woken_) co_return WaitEnd::Interrupted;
  }
  co_return WaitEnd::Ready;
}

void Service::wake() {
  if (!waiting_ || woken_) return;
  woken_ = true;
  wake_timer_.cancel();
}

}  // namespace plv::mcp

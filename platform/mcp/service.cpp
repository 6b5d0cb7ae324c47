#include "platform/mcp/service.h"

#include <asio/co_spawn.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <exception>
#include <utility>

#include "platform/log/fatal.h"
#include "platform/log/logger.h"

namespace plv::mcp {

namespace {

constexpr std::string_view TARGET = "plv::mcp";
constexpr std::size_t INPUT_QUEUE_LINES = 8;
constexpr auto AS_TUPLE = asio::experimental::as_tuple(asio::use_awaitable);

// Every awaited call here is made into a named local first and then awaited: g++ 12 keeps the
// by-value argument temporaries of a co_await expression in the wrong frame and destroys them
// from there after the resumption.

// One request from its handler call to its response line. Everything it uses is its own.
asio::awaitable<void> run_request(std::shared_ptr<const Handler> handler, Request request,
                                  RequestContext context, std::shared_ptr<Output> output) {
  const json::Value id = context.id;
  auto answer = (*handler)(std::move(request), std::move(context));
  auto outcome = co_await std::move(answer);
  // Consumed: a tool's text becomes the line in its own buffer.
  output->write_line(response_line(id, std::move(outcome)));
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

struct Service::OutputWait {
  explicit OutputWait(const asio::any_io_executor& strand) : timer(strand) {}

  asio::steady_timer timer;
  bool ready = false;  // set on the strand just before the timer is cancelled
};

Service::Service(asio::any_io_executor strand, asio::any_io_executor pool, Handler handler,
                 ServiceOptions options)
    : strand_(std::move(strand)),
      pool_(std::move(pool)),
      handler_(std::make_shared<const Handler>(std::move(handler))),
      options_(options),
      output_(std::make_shared<Output>(options.output_fd, options.flush_time)),
      peer_(std::make_shared<Peer>()),
      input_(std::make_shared<InputChannel>(strand_, INPUT_QUEUE_LINES)),
      drain_timer_(strand_) {}

Service::~Service() = default;

asio::awaitable<std::expected<void, std::string>> Service::handshake() {
  if (!reader_) reader_.emplace(options_.input_fd, options_.max_line_bytes, input_);
  while (!initialized_) {
    auto item = co_await next_item();
    if (!item) co_return std::unexpected(std::string("service cancelled: initialize request"));
    auto taking = take(std::move(*item));
    const bool more = co_await std::move(taking);
    if (!more) co_return std::unexpected(std::string("connection closed: initialize request"));
  }
  co_return std::expected<void, std::string>{};
}

asio::awaitable<void> Service::serve() {
  while (!input_ended_ && !cancelled_) {
    auto item = co_await next_item();
    if (!item) {
      if (cancelled_) break;
      co_return;  // the wait itself was cancelled: the service is being dropped
    }
    auto taking = take(std::move(*item));
    const bool more = co_await std::move(taking);
    if (!more) break;
  }
  co_await drain(cancelled_ ? options_.cancelled_drain_time : options_.drain_time);
  // Awaiting a coroutine throws once the awaiting operation is cancelled: look before.
  const auto state = co_await asio::this_coro::cancellation_state;
  if (state.cancelled() != asio::cancellation_type::none) co_return;
  auto flushing = flush();
  co_await std::move(flushing);
  log::debug(TARGET, "serving finished");
}

void Service::cancel() {
  asio::post(strand_, [self = shared_from_this()] {
    self->cancelled_ = true;
    self->input_->cancel();
    if (self->output_wait_) self->output_wait_->timer.cancel();
  });
}

asio::awaitable<std::optional<InputItem>> Service::next_item() {
  // A peer that does not read gets no more of its input read either, until the output has
  // caught up by half: the input side holds only a few lines meanwhile.
  while (!cancelled_ && output_->unwritten_bytes() > options_.max_unwritten_bytes) {
    auto waiting = wait_for_output(options_.max_unwritten_bytes / 2, std::nullopt);
    const OutputWaitEnd end = co_await std::move(waiting);
    if (end == OutputWaitEnd::Interrupted) co_return std::nullopt;
  }
  auto [error, item] = co_await input_->async_receive(AS_TUPLE);
  if (error) co_return std::nullopt;
  co_return std::move(item);
}

asio::awaitable<bool> Service::take(InputItem item) {
  switch (item.kind) {
    case InputItem::Kind::Line: {
      auto handling = handle_line(std::move(item.text));
      co_await std::move(handling);
      co_return true;
    }
    case InputItem::Kind::TooLong:
      log::warn(TARGET, "input line too long; discarded");
      output_->write_line(parse_error_line());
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
    case Message::Kind::Invalid: output_->write_line(parse_error_line()); co_return;
    case Message::Kind::PeerResponse:
      log::debug(TARGET, "response from the peer ignored");
      co_return;
    case Message::Kind::Notification: handle_notification(message); co_return;
    case Message::Kind::Request: break;
  }
  if (!initialized_ && message.method == "ping") {
    output_->write_line(response_line(message.id, json::Value(json::Object{})));
    co_return;
  }
  if (!initialized_ && message.method == "initialize") {
    auto answering = answer_initialize(std::move(message));
    co_await std::move(answering);
    co_return;
  }
  start_task(std::move(message));
}

asio::awaitable<void> Service::answer_initialize(Message message) {
  // Answered in line, so that serving begins only after its response is written.
  const json::Value id = message.id;
  RequestContext context{.id = message.id,
                         .peer = peer_,
                         .cancelled = std::make_shared<const std::atomic<bool>>(false)};
  Request request{.method = std::move(message.method), .params = std::move(message.params)};
  auto answer = (*handler_)(std::move(request), std::move(context));
  auto outcome = co_await std::move(answer);
  const bool accepted = outcome.has_value();
  output_->write_line(response_line(id, outcome));
  if (accepted) initialized_ = true;
}

void Service::handle_notification(const Message& message) {
  if (message.method != "notifications/cancelled") return;  // others need nothing from us
  if (!message.params || !message.params->is_object()) return;
  const json::Value* request_id = message.params->as_object().find("requestId");
  if (request_id == nullptr) return;
  const std::string key = id_key(*request_id);
  for (auto& [task, running] : running_) {
    if (running.key == key) running.cancelled->store(true, std::memory_order_release);
  }
  log::debug(TARGET, "request cancelled by the peer", {log::Field::display("id", key)});
}

void Service::start_task(Message message) {
  const std::uint64_t task = next_task_++;
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  running_.emplace(task, Running{.key = id_key(message.id), .cancelled = cancelled});
  RequestContext context{.id = std::move(message.id), .peer = peer_, .cancelled = cancelled};
  Request request{.method = std::move(message.method), .params = std::move(message.params)};
  asio::co_spawn(pool_, run_request(handler_, std::move(request), std::move(context), output_),
                 [self = shared_from_this(), task](std::exception_ptr error) {
                   if (error) task_threw(error);
                   asio::post(self->strand_, [self, task] { self->task_finished(task); });
                 });
}

void Service::task_finished(std::uint64_t task) {
  running_.erase(task);
  if (draining_ && running_.empty()) drain_timer_.cancel();
}

asio::awaitable<void> Service::drain(std::chrono::steady_clock::duration limit) {
  if (running_.empty()) co_return;
  log::debug(TARGET, "waiting for running requests", {log::Field::debug("count", running_.size())});
  draining_ = true;
  drain_timer_.expires_after(limit);
  while (!running_.empty()) {
    auto [error] = co_await drain_timer_.async_wait(AS_TUPLE);
    if (!error) {
      log::warn(TARGET, "drain time ran out; abandoning running requests",
                {log::Field::debug("count", running_.size())});
      // Their responses are dropped; those already queued still get the flush.
      output_->seal();
      break;
    }
    // Woken early: either the last request finished, or the wait itself was cancelled.
    if (!running_.empty()) break;
  }
  draining_ = false;
}

asio::awaitable<void> Service::flush() {
  output_->seal();
  auto waiting = wait_for_output(0, options_.flush_time);
  const OutputWaitEnd end = co_await std::move(waiting);
  if (end == OutputWaitEnd::TimedOut) {
    log::warn(TARGET, "standard output is not taking responses; dropping the rest",
              {log::Field::debug("bytes", output_->unwritten_bytes())});
  }
  // Whatever is left would only hold the process back.
  output_->close();
}

asio::awaitable<Service::OutputWaitEnd> Service::wait_for_output(
    std::size_t bytes, std::optional<std::chrono::steady_clock::duration> limit) {
  auto wait = std::make_shared<OutputWait>(strand_);
  if (limit) {
    wait->timer.expires_after(*limit);
  } else {
    wait->timer.expires_at(asio::steady_timer::time_point::max());
  }
  // Called on the output's thread: the wait is ended on the strand, where it is awaited.
  const bool arranged = output_->when_unwritten_at_most(bytes, [wait, strand = strand_] {
    asio::post(strand, [wait] {
      wait->ready = true;
      wait->timer.cancel();
    });
  });
  if (!arranged) co_return OutputWaitEnd::Ready;
  output_wait_ = wait;
  auto [error] = co_await wait->timer.async_wait(AS_TUPLE);
  output_wait_.reset();
  if (wait->ready) co_return OutputWaitEnd::Ready;
  if (!error) co_return OutputWaitEnd::TimedOut;
  co_return OutputWaitEnd::Interrupted;
}

}  // namespace plv::mcp

// The service over real pipes, with a handler of the test's own: handshake, concurrency,
// completion order, cancellation, the drain at the end of input and robustness of the input.
#include "platform/mcp/service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_future.hpp>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <set>
#include <thread>

#include "platform/log/capture.h"
#include "platform/memory/budget.h"
#include "tests/e2e/harness/line_reader.h"

namespace plv::mcp {
namespace {

using namespace std::chrono_literals;
constexpr std::chrono::milliseconds PROMPTLY{10000};

std::uint64_t number_param(const Request& request, const char* name, std::uint64_t fallback) {
  if (!request.params || !request.params->is_object()) return fallback;
  const json::Value* value = request.params->as_object().find(name);
  return value != nullptr && value->kind() == json::Kind::Unsigned ? value->as_unsigned()
                                                                   : fallback;
}

json::Value object_with(const char* key, json::Value value) {
  json::Object object;
  object.append(key, std::move(value));
  return json::Value(std::move(object));
}

// Requests of the "gather" method running at once.
std::atomic<int> gathered{0};

// The thread that runs the service's own loop.
std::atomic<std::thread::id> loop_thread;

// The test's handler. Every wait in it is bounded.
asio::awaitable<Outcome> test_handler(Request request, RequestContext context) {
  auto executor = co_await asio::this_coro::executor;
  if (request.method == "initialize") {
    if (number_param(request, "refuse", 0) == 1) {
      co_return std::unexpected(ProtocolError{.code = -32603, .message = "refused"});
    }
    context.peer->record_info();
    co_return object_with("initialized", json::Value(true));
  }
  if (request.method == "ping") co_return object_with("from", json::Value("handler"));
  if (request.method == "echo") co_return request.params.value_or(json::Value());
  if (request.method == "where") {
    const bool here = std::this_thread::get_id() == loop_thread.load();
    co_return object_with("loop", json::Value(here ? "reading" : "other"));
  }
  if (request.method == "sleep") {
    asio::steady_timer timer(executor, std::chrono::milliseconds(number_param(request, "ms", 0)));
    auto [error] = co_await timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
    (void)error;
    co_return object_with("slept", json::Value(number_param(request, "ms", 0)));
  }
  if (request.method == "gather") {
    // Completes only when the expected number of gather requests run at the same time.
    const auto expected = static_cast<int>(number_param(request, "count", 1));
    ++gathered;
    for (int i = 0; i < 1000 && gathered.load() < expected; ++i) {
      asio::steady_timer timer(executor, 5ms);
      auto [error] = co_await timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
      (void)error;
    }
    co_return object_with("met", json::Value(gathered.load() >= expected));
  }
  co_return std::unexpected(ProtocolError{.code = -32601, .message = request.method});
}

// Writes all bytes to a non-blocking descriptor unless it takes nothing for the whole bound.
bool write_within(int fd, std::string_view bytes, std::chrono::milliseconds bound) {
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd watched{.fd = fd, .events = POLLOUT, .revents = 0};
    if (::poll(&watched, 1, static_cast<int>(bound.count())) <= 0) return false;
  }
  return true;
}

struct SessionResult {
  std::expected<void, std::string> handshake;
  bool served = false;
};

// Completes once the timer is cancelled, as a shutdown signal would end the wait.
asio::awaitable<void> stopped(std::shared_ptr<asio::steady_timer> stop) {
  auto [error] = co_await stop->async_wait(asio::experimental::as_tuple(asio::use_awaitable));
  (void)error;
}

// Serves to the end, or, with a stop timer, until it is cancelled: the service is then
// abandoned as the server does on a shutdown signal.
asio::awaitable<SessionResult> run_session(std::shared_ptr<Service> service,
                                           std::shared_ptr<asio::steady_timer> stop = nullptr) {
  using namespace asio::experimental::awaitable_operators;
  auto handshake = co_await service->handshake();
  if (!handshake) co_return SessionResult{.handshake = std::move(handshake), .served = false};
  if (!stop) {
    co_await service->serve();
    co_return SessionResult{.handshake = {}, .served = true};
  }
  auto ended = co_await (service->serve() || stopped(stop));
  if (ended.index() == 0) co_return SessionResult{.handshake = {}, .served = true};
  co_await service->abandon();
  co_return SessionResult{.handshake = {}, .served = false};
}

class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest() : work_(io_.get_executor()) {
    ::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(::pipe2(input_, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(output_, O_CLOEXEC), 0);
    // The test's own end: a service that stops reading fails a send instead of hanging it.
    EXPECT_EQ(::fcntl(input_[1], F_SETFL, O_NONBLOCK), 0);
    out_ = e2e::LineReader(output_[0]);
    // The service's one event loop, on a thread of its own: the test blocks on the pipes.
    loop_ = std::thread([this] {
      loop_thread = std::this_thread::get_id();
      io_.run();
    });
    gathered = 0;
  }

  ~ServiceTest() override {
    close_input();
    if (session_.valid()) session_.wait_for(PROMPTLY);
    drop_service();
    work_.reset();
    io_.stop();
    loop_.join();
    for (int fd : {input_[0], output_[0], output_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }

  void start(ServiceOptions options = {}, std::shared_ptr<TaskLoops> task_loops = nullptr) {
    options.input_fd = input_[0];
    options.output_fd = output_[1];
    service_ =
        std::make_shared<Service>(io_.get_executor(), test_handler, options, std::move(task_loops));
    session_ = asio::co_spawn(io_, run_session(service_, stop_), asio::use_future);
  }

  // Ends the session as a shutdown signal does.
  void stop() {
    asio::post(io_, [stop = stop_] { stop->cancel(); });
  }

  void send(std::string_view line) {
    std::string framed(line);
    framed += '\n';
    ASSERT_TRUE(write_within(input_[1], framed, PROMPTLY));
  }

  void close_input() {
    if (input_[1] >= 0) ::close(input_[1]);
    input_[1] = -1;
  }

  // Drops the service on its loop, where its output is given up, and closes the service's end of
  // the output: reading it then comes to the end.
  void drop_service() {
    std::promise<void> dropped;
    asio::post(io_, [&] {
      service_.reset();
      dropped.set_value();
    });
    dropped.get_future().wait();
    if (output_[1] >= 0) ::close(output_[1]);
    output_[1] = -1;
  }

  void initialize() {
    send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})");
    ASSERT_EQ(out_.read_line(PROMPTLY),
              R"({"jsonrpc":"2.0","id":0,"result":{"initialized":true}})");
  }

  // The session's result once it has ended; nothing when it still runs after the bound.
  std::optional<SessionResult> ended(std::chrono::milliseconds bound = PROMPTLY) {
    if (session_.wait_for(bound) != std::future_status::ready) return std::nullopt;
    return session_.get();
  }

  void expect_stalled_until_read();

  // A budget of the test's own, which outlives the service and its loop.
  memory::Budget& own_budget(std::size_t limit) {
    budget_ = std::make_unique<memory::Budget>(limit);
    return *budget_;
  }

  std::unique_ptr<memory::Budget> budget_;
  asio::io_context io_{1};
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread loop_;
  int input_[2] = {-1, -1};
  int output_[2] = {-1, -1};
  e2e::LineReader out_{-1};
  std::shared_ptr<Service> service_;
  std::shared_ptr<asio::steady_timer> stop_ =
      std::make_shared<asio::steady_timer>(io_, std::chrono::steady_clock::time_point::max());
  std::future<SessionResult> session_;
};

TEST_F(ServiceTest, PingBeforeInitializeIsTheLayersAfterwardsTheHandlers) {
  start();
  send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  EXPECT_EQ(out_.read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":1,"result":{}})");
  EXPECT_FALSE(service_->peer().has_info());
  initialize();
  EXPECT_TRUE(service_->peer().has_info());
  send(R"({"jsonrpc":"2.0","id":2,"method":"ping"})");
  EXPECT_EQ(out_.read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":2,"result":{"from":"handler"}})");
  close_input();
  auto result = ended();
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->served);
}

TEST_F(ServiceTest, EndOfInputBeforeInitializeFailsTheHandshake) {
  start();
  send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  close_input();
  auto result = ended();
  ASSERT_TRUE(result.has_value());
  ASSERT_FALSE(result->handshake.has_value());
  EXPECT_EQ(result->handshake.error(), "connection closed: initialize request");
}

TEST_F(ServiceTest, RequestsBeforeInitializeAreServedAndARefusedInitializeKeepsWaiting) {
  start();
  send(R"({"jsonrpc":"2.0","id":"e","method":"echo","params":{"k":1}})");
  EXPECT_EQ(out_.read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":"e","result":{"k":1}})");
  send(R"({"jsonrpc":"2.0","id":9,"method":"initialize","params":{"refuse":1}})");
  EXPECT_EQ(out_.read_line(PROMPTLY),
            R"({"jsonrpc":"2.0","id":9,"error":{"code":-32603,"message":"refused"}})");
  // Still in the handshake: the layer answers the ping.
  send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  EXPECT_EQ(out_.read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":1,"result":{}})");
  initialize();
}

TEST_F(ServiceTest, ResponsesComeAsRequestsComplete) {
  start();
  initialize();
  send(R"({"jsonrpc":"2.0","id":1,"method":"sleep","params":{"ms":300}})");
  send(R"({"jsonrpc":"2.0","id":2,"method":"echo","params":[]})");
  EXPECT_EQ(out_.read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":2,"result":[]})");
  EXPECT_EQ(out_.read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":1,"result":{"slept":300}})");
}

TEST_F(ServiceTest, RequestsRunAtTheSameTime) {
  start();
  initialize();
  constexpr int COUNT = 6;
  for (int i = 0; i < COUNT; ++i) {
    send(R"({"jsonrpc":"2.0","id":)" + std::to_string(i) +
         R"(,"method":"gather","params":{"count":6}})");
  }
  std::set<std::string> responses;
  for (int i = 0; i < COUNT; ++i) {
    auto line = out_.read_line(PROMPTLY);
    ASSERT_TRUE(line.has_value());
    responses.insert(*line);
  }
  for (int i = 0; i < COUNT; ++i) {
    EXPECT_TRUE(responses.contains(R"({"jsonrpc":"2.0","id":)" + std::to_string(i) +
                                   R"(,"result":{"met":true}})"));
  }
}

TEST_F(ServiceTest, RequestsGoToTaskLoopsOnlyWhileTheReadingLoopIsBusy) {
  auto loops = std::make_shared<TaskLoops>(2);
  start(ServiceOptions{.busy_loop_requests = 2}, loops);
  initialize();
  // One after another: always on the reading loop, and no task loop is started.
  for (int id = 1; id <= 3; ++id) {
    send(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"where"})");
    EXPECT_EQ(out_.read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                                            R"(,"result":{"loop":"reading"}})");
  }
  EXPECT_EQ(loops->started(), 0U);
  // With two running there, the next ones go elsewhere, and all are answered.
  send(R"({"jsonrpc":"2.0","id":10,"method":"sleep","params":{"ms":500}})");
  send(R"({"jsonrpc":"2.0","id":11,"method":"sleep","params":{"ms":500}})");
  send(R"({"jsonrpc":"2.0","id":12,"method":"where"})");
  send(R"({"jsonrpc":"2.0","id":13,"method":"gather","params":{"count":1}})");
  std::set<std::string> answers;
  for (int i = 0; i < 4; ++i) {
    auto line = out_.read_line(PROMPTLY);
    ASSERT_TRUE(line.has_value());
    answers.insert(*line);
  }
  EXPECT_EQ(answers, (std::set<std::string>{
                         R"({"jsonrpc":"2.0","id":10,"result":{"slept":500}})",
                         R"({"jsonrpc":"2.0","id":11,"result":{"slept":500}})",
                         R"({"jsonrpc":"2.0","id":12,"result":{"loop":"other"}})",
                         R"({"jsonrpc":"2.0","id":13,"result":{"met":true}})",
                     }));
  EXPECT_EQ(loops->started(), 2U);
  close_input();
  auto result = ended();
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->served);
}

TEST_F(ServiceTest, ACancelledRequestIsNotedAndStillAnswers) {
  log::ScopedCapture capture(*log::Filter::parse("plv::mcp=debug"));
  start();
  initialize();
  send(R"({"jsonrpc":"2.0","id":"c","method":"sleep","params":{"ms":300}})");
  // The number 1 is not the text "1"; an unknown id changes nothing.
  send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1}})");
  send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"zz"}})");
  send(
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"c","reason":"user"}})");
  EXPECT_EQ(out_.read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":"c","result":{"slept":300}})");
  const std::string prefix = "1970-01-01T00:00:00.000000Z DEBUG plv::mcp: ";
  std::vector<std::string> noted;
  for (const auto& line : capture.lines()) {
    if (line.find("cancelled") != std::string::npos) noted.push_back(line);
  }
  EXPECT_EQ(noted, (std::vector<std::string>{
                       prefix + "request cancelled by the peer id=1\n",
                       prefix + "request cancelled by the peer id=\"zz\"\n",
                       prefix + "request cancelled by the peer id=\"c\"\n",
                   }));
}

TEST_F(ServiceTest, EndOfInputWaitsForRunningRequests) {
  start();
  initialize();
  send(R"({"jsonrpc":"2.0","id":1,"method":"sleep","params":{"ms":300}})");
  send(R"({"jsonrpc":"2.0","id":2,"method":"sleep","params":{"ms":100}})");
  close_input();
  EXPECT_EQ(out_.read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":2,"result":{"slept":100}})");
  EXPECT_EQ(out_.read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":1,"result":{"slept":300}})");
  auto result = ended();
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->served);
}

TEST_F(ServiceTest, TheDrainEndsWhenItsTimeRunsOut) {
  start(ServiceOptions{.drain_time = 100ms});
  initialize();
  send(R"({"jsonrpc":"2.0","id":1,"method":"sleep","params":{"ms":1000}})");
  close_input();
  auto result = ended();
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->served);
  // The abandoned request's response is never written, even once it completes.
  EXPECT_EQ(out_.read_line(2000ms), std::nullopt);
}

TEST_F(ServiceTest, CancelStopsReadingAndDrainsRunningRequests) {
  start();
  initialize();
  send(R"({"jsonrpc":"2.0","id":1,"method":"sleep","params":{"ms":200}})");
  send(R"({"jsonrpc":"2.0","id":2,"method":"echo"})");
  EXPECT_EQ(out_.read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":2,"result":null})");
  service_->cancel();
  auto result = ended();
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->served);
  EXPECT_EQ(out_.read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":1,"result":{"slept":200}})");
}

TEST_F(ServiceTest, UnreadableAndOversizedLinesGetTheParseError) {
  start(ServiceOptions{.max_line_bytes = 100});
  initialize();
  const std::string parse_error =
      R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"Parse error"}})";
  send(std::string(5000, 'x'));
  EXPECT_EQ(out_.read_line(PROMPTLY), parse_error);
  send(std::string("\x00\xFF\xFE{", 4));
  EXPECT_EQ(out_.read_line(PROMPTLY), parse_error);
  send(R"({"jsonrpc":"2.0","id":3,"result":{}})");  // a response from the peer: ignored
  send(R"({"jsonrpc":"2.0","id":4,"method":"unknown/method"})");
  EXPECT_EQ(out_.read_line(PROMPTLY),
            R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"unknown/method"}})");
}

TEST_F(ServiceTest, APeerThatStopsReadingDoesNotStopTheService) {
  start();
  initialize();
  ::close(output_[0]);
  output_[0] = -1;
  send(R"({"jsonrpc":"2.0","id":1,"method":"echo"})");
  send(R"({"jsonrpc":"2.0","id":2,"method":"sleep","params":{"ms":50}})");
  close_input();
  auto result = ended();
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->served);
}

// An echo request whose answer is far longer than a pipe holds, and that answer's line.
struct BigEcho {
  std::string request;
  std::string response;
};

BigEcho big_echo(int id, std::size_t bytes) {
  const std::string text(bytes, static_cast<char>('a' + id % 26));
  return {R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"echo","params":[")" +
              text + R"("]})",
          R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":[")" + text + R"("]})"};
}

TEST_F(ServiceTest, LongResponsesOfConcurrentRequestsStayWholeLines) {
  start();
  initialize();
  constexpr int COUNT = 8;
  std::vector<BigEcho> echoes;
  std::set<std::string> expected;
  for (int i = 0; i < COUNT; ++i) {
    echoes.push_back(big_echo(i, 300 * 1024));
    expected.insert(echoes.back().response);
  }
  // Sent from a thread of its own: responses fill the output pipe while requests still come.
  std::thread sender([&] {
    for (const auto& echo : echoes) {
      if (!write_within(input_[1], echo.request + "\n", PROMPTLY)) return;
    }
  });
  std::set<std::string> received;
  for (int i = 0; i < COUNT; ++i) {
    auto line = out_.read_line(PROMPTLY);
    if (!line) break;
    received.insert(std::move(*line));
  }
  sender.join();
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

TEST_F(ServiceTest, AnOutputThatTakesNothingEndsServingAtALineEnd) {
  log::ScopedCapture capture(*log::Filter::parse("plv::mcp=warn"));
  start(ServiceOptions{.output_stall_time = 200ms});
  initialize();
  std::vector<BigEcho> echoes;
  for (int id = 1; id <= 3; ++id) {
    echoes.push_back(big_echo(id, 300 * 1024));
    send(echoes.back().request);
  }
  close_input();
  // Nothing is read: the first answer fills the pipe part-way, and serving ends without it.
  auto result = ended();
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->served);
  const std::string prefix = "1970-01-01T00:00:00.000000Z  WARN plv::mcp: standard output ";
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_TRUE(lines[0].starts_with(prefix + "is not taking responses; dropping the rest bytes="))
      << lines[0];
  EXPECT_TRUE(lines[1].starts_with(prefix + "stopped taking a response part-way; it stays cut"))
      << lines[1];
  // A peer that reads after all finds that answer whole, and none begun after it.
  std::set<std::string> sent;
  for (const auto& echo : echoes) sent.insert(echo.response);
  const auto line = out_.read_line(PROMPTLY);
  ASSERT_TRUE(line.has_value());
  EXPECT_TRUE(sent.contains(*line));
  drop_service();
  EXPECT_EQ(out_.read_to_end(PROMPTLY), "");
}

TEST_F(ServiceTest, AbandoningEndsTheAnswerBeingWrittenAndBeginsNoOther) {
  start();
  initialize();
  const auto first = big_echo(1, 1 << 20);
  send(first.request);
  // Once the answer has begun to arrive, the others queue behind its write.
  const auto head = out_.read_some(PROMPTLY, 1000);
  ASSERT_TRUE(head.has_value());
  send(R"({"jsonrpc":"2.0","id":2,"method":"echo","params":"after"})");
  send(R"({"jsonrpc":"2.0","id":3,"method":"sleep","params":{"ms":1}})");
  stop();
  const auto rest = out_.read_line(PROMPTLY);
  ASSERT_TRUE(rest.has_value());
  EXPECT_EQ(*head + *rest, first.response);
  auto result = ended();
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->served);
  drop_service();
  EXPECT_EQ(out_.read_to_end(PROMPTLY), "");
}

TEST_F(ServiceTest, AnAbandonedServiceGivesALineCutByAnUnreadOutputOnlyItsShortBound) {
  log::ScopedCapture capture(*log::Filter::parse("plv::mcp=warn"));
  // A stall time no test would wait out: the end comes from the abandoned line time alone.
  start(ServiceOptions{.output_stall_time = std::chrono::hours(1), .abandoned_line_time = 50ms});
  initialize();
  const auto first = big_echo(1, 1 << 20);
  send(first.request);
  // Nothing is read: once the pipe is full, the answer's write has stopped part-way.
  ASSERT_TRUE(out_.wait_for_full_pipe(PROMPTLY));
  const auto capacity = static_cast<std::size_t>(::fcntl(output_[0], F_GETPIPE_SZ));
  stop();
  auto result = ended();
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->served);
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"1970-01-01T00:00:00.000000Z  WARN plv::mcp: standard output "
                                     "stopped taking a response part-way; it stays cut bytes=" +
                                     std::to_string(first.response.size() + 1 - capacity) + "\n"});
  drop_service();
  const std::string taken = out_.read_to_end(PROMPTLY);
  EXPECT_EQ(taken.size(), capacity);
  EXPECT_TRUE(first.response.starts_with(taken));
}

TEST_F(ServiceTest, NonBlockingDescriptorsAreWaitedOnNotTakenForFailures) {
  // Inherited descriptors may come in non-blocking mode: an empty input or a full output then
  // reports EAGAIN, which must not end the input or drop the output.
  for (int fd : {input_[0], output_[1]}) {
    ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
  }
  start();
  initialize();
  send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  EXPECT_EQ(out_.read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":1,"result":{"from":"handler"}})");
  const auto echo = big_echo(2, 512 * 1024);
  send(echo.request);
  EXPECT_EQ(out_.read_line(PROMPTLY), echo.response);
  close_input();
  auto result = ended();
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->served);
}

// Sends far more pings than the pipes and the service's limits hold, without reading: the
// service takes no input while its answers are not taken, so the sending stalls. Then reads, and
// the rest is taken in and every request answered.
void ServiceTest::expect_stalled_until_read() {
  // Twice what the two pipes, the input's few lines and the output's limit hold together.
  constexpr int COUNT = 10000;
  std::string requests;
  for (int id = 0; id < COUNT; ++id) {
    requests += R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping"})" + "\n";
  }
  std::string_view unsent = requests;
  for (;;) {
    const auto written = ::write(input_[1], unsent.data(), unsent.size());
    if (written > 0) {
      unsent.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    ASSERT_TRUE(written < 0 && (errno == EAGAIN || errno == EINTR)) << std::strerror(errno);
    pollfd watched{.fd = input_[1], .events = POLLOUT, .revents = 0};
    if (::poll(&watched, 1, 1000) == 0) break;
  }
  EXPECT_FALSE(unsent.empty());
  std::jthread sender([&] { (void)write_within(input_[1], unsent, PROMPTLY); });
  std::vector<bool> answered(COUNT, false);
  for (int i = 0; i < COUNT; ++i) {
    auto line = out_.read_line(PROMPTLY);
    if (!line) break;
    const std::string prefix = R"({"jsonrpc":"2.0","id":)";
    ASSERT_TRUE(line->starts_with(prefix)) << *line;
    const int id = std::stoi(line->substr(prefix.size()));
    ASSERT_TRUE(id >= 0 && id < COUNT) << *line;
    EXPECT_EQ(*line, prefix + std::to_string(id) + R"(,"result":{"from":"handler"}})");
    answered[static_cast<std::size_t>(id)] = true;
  }
  EXPECT_EQ(std::count(answered.begin(), answered.end(), true), COUNT);
}

TEST_F(ServiceTest, APeerThatDoesNotReadIsNotReadEither) {
  start(ServiceOptions{.max_unwritten_bytes = 16 * 1024});
  initialize();
  expect_stalled_until_read();
}

// Waits, boundedly, until the bytes the budget holds meet `condition`.
template <class Condition>
bool budget_comes_to(const memory::Budget& budget, Condition condition) {
  for (int i = 0; i < 2000; ++i) {
    if (condition(budget.held())) return true;
    std::this_thread::sleep_for(5ms);
  }
  return condition(budget.held());
}

TEST_F(ServiceTest, AnswersNotYetWrittenAreChargedToTheBudget) {
  memory::Budget& budget = own_budget(std::size_t{1} << 30);
  start(ServiceOptions{.budget = &budget});
  initialize();
  // Far longer than the pipe holds: most of it waits in the service until it is read.
  const auto echo = big_echo(1, 1 << 20);
  send(echo.request);
  EXPECT_TRUE(budget_comes_to(budget, [&](std::size_t held) { return held > 512 * 1024; }));
  EXPECT_LE(budget.held(), echo.response.size() + 1);
  EXPECT_EQ(out_.read_line(PROMPTLY), echo.response);
  EXPECT_TRUE(budget_comes_to(budget, [](std::size_t held) { return held == 0; }));
}

TEST_F(ServiceTest, TheBudgetsOwnAnswersHoldBackInput) {
  // The budget is the only limit the answers meet: the output's own is far above it.
  memory::Budget& budget = own_budget(16 * 1024);
  start(ServiceOptions{.max_unwritten_bytes = std::size_t{1} << 30, .budget = &budget});
  initialize();
  expect_stalled_until_read();
  EXPECT_TRUE(budget_comes_to(budget, [](std::size_t held) { return held == 0; }));
}

TEST_F(ServiceTest, NoRequestStartsWhileOthersHoldTheBudget) {
  memory::Budget& budget = own_budget(1 << 20);
  start(ServiceOptions{.budget = &budget});
  initialize();
  // Bytes held elsewhere in the process (bodies arriving, say) fill the budget.
  memory::Charge elsewhere(budget);
  elsewhere.add(1 << 20);
  send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  // Nothing is answered while the budget is full, however long that lasts...
  pollfd readable{.fd = output_[0], .events = POLLIN, .revents = 0};
  EXPECT_EQ(::poll(&readable, 1, 300), 0);
  // ... and the request is taken in once the bytes are given back, on whatever thread.
  std::thread([&] { elsewhere.end(); }).join();
  EXPECT_EQ(out_.read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":1,"result":{"from":"handler"}})");
}

}  // namespace
}  // namespace plv::mcp

namespace plv::mcp {
namespace {

// The loop may go while the service waits on a read of an input that is still open, with a
// request still running: nothing of the service outlives it, and the descriptors, which are not
// the service's own, stay open. (A reader thread once held the last share of the service's input
// queue past the end of the loop.)
TEST(ServiceTeardown, TheLoopCanGoWhileAReadAndARequestArePending) {
  for (int round = 0; round < 20; ++round) {
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const std::string lines =
        std::string(R"({"jsonrpc":"2.0","id":0,"method":"initialize"})") + "\n" +
        R"({"jsonrpc":"2.0","id":1,"method":"sleep","params":{"ms":9000}})" + "\n";
    ASSERT_TRUE(write_within(input[1], lines, PROMPTLY));
    {
      asio::io_context io(1);
      auto service =
          std::make_shared<Service>(io.get_executor(), test_handler,
                                    ServiceOptions{.input_fd = input[0], .output_fd = output[1]});
      asio::co_spawn(io, run_session(service), [](std::exception_ptr, SessionResult) {});
      service.reset();
      // Until the initialize answer is out: the sleep request then runs, the input is waited on.
      pollfd answered{.fd = output[0], .events = POLLIN, .revents = 0};
      for (int i = 0; i < 1000 && ::poll(&answered, 1, 0) == 0; ++i) io.run_for(10ms);
      ASSERT_EQ(answered.revents & POLLIN, POLLIN);
      io.run_for(10ms);
    }
    ::close(input[1]);
    for (int fd : {input[0], output[1]}) EXPECT_NE(::fcntl(fd, F_GETFD), -1) << round;
    for (int fd : {input[0], output[0], output[1]}) ::close(fd);
  }
}

}  // namespace
}  // namespace plv::mcp

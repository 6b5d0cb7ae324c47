#include "src/startup/run_server.h"

#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/signal_set.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <csignal>
#include <memory>
#include <utility>

#include "platform/http/shown_url.h"
#include "platform/mcp/service.h"
#include "src/server/dispatch.h"
#include "src/server/tool_catalogue.h"
#include "src/server/tracker_server.h"
#include "src/startup/ending_signals.h"
#include "src/startup/environment.h"
#include "src/startup/logging_setup.h"
#include "src/startup/tracker_settings.h"
#include "src/startup/transport.h"
#include "tessaly/src/client/tracker_client.h"

namespace plovane {

namespace {

// Loops beside the reading one for calls in flight. Measured with 32 calls at once against a
// fast tracker: three loops took one loop's 16,000 calls/s to about 24,000; more loops than that
// compete with the tracker and the peer for the machine's cores.
constexpr std::size_t TASK_LOOPS = 3;

}  // namespace

asio::awaitable<void> wait_for_shutdown() {
  auto executor = co_await asio::this_coro::executor;
  // Once this listener is gone, a signal again hands the descriptor modes back as it ends the
  // process.
  const RestoreModesOnEndingSignalsLater afterwards;
  asio::signal_set signals(executor);
  asio::error_code error;
  signals.add(SIGINT, error);
  if (error) co_return;
  // Without a SIGTERM listener, SIGINT alone ends the wait.
  signals.add(SIGTERM, error);
  auto [waited, number] =
      co_await signals.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
  (void)waited;
  (void)number;
}

asio::awaitable<std::expected<void, StartupError>> run_server(std::vector<std::string> arguments) {
  using namespace asio::experimental::awaitable_operators;
  const VariableLookup environment = process_environment();
  install_logging(environment);

  auto transport = select_transport(arguments, environment);
  if (!transport) co_return std::unexpected(std::move(transport).error());
  if (*transport == Transport::Http) {
    auto refused = co_await http_transport_error();
    co_return std::unexpected(std::move(refused));
  }

  auto settings = read_tracker_settings(environment);
  if (!settings) co_return std::unexpected(std::move(settings).error());
  log_starting(plv::http::shown_configured_url(settings->base_url));

  auto client = tessaly::client::TrackerClient::create(std::move(settings->base_url),
                                                       std::move(settings->token));
  auto server = std::make_shared<const TrackerServer>(
      TrackerServer{.client = std::move(client), .catalogue = build_tool_catalogue()});

  auto loop = co_await asio::this_coro::executor;
  // Calls that overlap use a few more cores: each extra loop drives its own share of the HTTP
  // exchanges. None is started until calls pile up on the reading loop. Never dropped: a call
  // abandoned at a signal may still be running on one when the process ends.
  static const auto task_loops = std::make_shared<plv::mcp::TaskLoops>(TASK_LOOPS);
  auto service = std::make_shared<plv::mcp::Service>(std::move(loop), request_handler(server),
                                                     plv::mcp::ServiceOptions{}, task_loops);
  auto handshake = co_await service->handshake();
  if (!handshake) {
    // Requests that arrived before the input ended get no response: the process ends now.
    co_await service->abandon();
    co_return std::unexpected(StartupError{.message = std::move(handshake).error(), .causes = {}});
  }

  // The service listens for signals only from here on; before, they end the process by their
  // default action once the descriptor modes are handed back.
  auto ended = co_await (service->serve() || wait_for_shutdown());
  if (ended.index() == 1) {
    log_shutdown();
    // Requests still running get no response; a response cut part-way still ends whole.
    co_await service->abandon();
  }
  co_return std::expected<void, StartupError>{};
}

}  // namespace plovane

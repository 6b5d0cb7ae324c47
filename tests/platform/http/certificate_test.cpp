#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/client.h"
#include "tests/fixtures/run.h"
#include "tests/fixtures/tls/untrusted_tls_server.h"
#include "tests/platform/http/exchange.h"

namespace plv::http {
namespace {

// The tracker's certificate is checked against the system's roots on every connection: the
// first, which loads them, and the later ones, which reuse what the event loop loaded. A
// certificate that no root vouches for is refused each time, with the client's alert.
TEST(Certificates, EveryConnectionRefusesACertificateNoSystemRootSigned) {
  constexpr std::size_t CONNECTIONS = 3;
  fixtures::UntrustedTlsServer server;
  asio::io_context io;
  auto client = Client::create(Options{.timeout = std::chrono::seconds(10)});
  ASSERT_TRUE(client.has_value());
  const std::string url = server.url("/api/users/me");
  for (std::size_t connection = 0; connection < CONNECTIONS; ++connection) {
    SCOPED_TRACE(connection);
    const auto outcome = fixtures::run(io, (*client)->exchange(request(Method::Get, url)));
    ASSERT_TRUE(outcome.has_value()) << "the exchange did not finish";
    ASSERT_FALSE(outcome->has_value());
    EXPECT_EQ(outcome->error().stage, Failure::Stage::NoResponse);
    EXPECT_EQ(outcome->error().status, 0);
    EXPECT_EQ(outcome->error().description, "error sending request for url (" + url + ")");
  }
  ASSERT_TRUE(server.wait_for_handshakes(CONNECTIONS, std::chrono::seconds(30)));
  EXPECT_EQ(server.handshakes(), std::vector<std::string>(CONNECTIONS, "tlsv1 alert unknown ca"));
}

}  // namespace
}  // namespace plv::http

#include <gtest/gtest.h>

#include <string>

#include "platform/http/client.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/platform/http/exchange.h"

namespace plv::http {
namespace {

constexpr const char* TOO_LARGE = "error decoding response body: body exceeds the limit of 64 MiB";

// Tens of megabytes take a while on a loaded machine or under the sanitizers: a deadline that
// cannot pass first.
class BodyLimitTest : public ExchangeTest {
 protected:
  Outcome exchange(Request request) {
    if (!patient_) return std::unexpected(Failure{});
    return exchange_with(*patient_, std::move(request));
  }

  std::shared_ptr<Client> patient_ = make_client(std::chrono::seconds(120));
};

// A tracker that never ends its body cannot make the client hold more than the limit: a 2xx
// answer fails there, whatever its length would have been.
TEST_F(BodyLimitTest, SuccessBodyPastTheLimitFails) {
  tracker_.script("GET", "/api/endless", {fixtures::reply(200).endless()});
  tracker_.script("GET", "/api/long", {fixtures::reply(200, std::string(MAX_BODY_BYTES + 1, 'x'))});
  for (const char* target : {"/api/endless", "/api/long"}) {
    SCOPED_TRACE(target);
    const Outcome outcome = exchange(get(target));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().stage, Failure::Stage::Body);
    EXPECT_EQ(outcome.error().status, 200);
    EXPECT_EQ(outcome.error().description, TOO_LARGE);
  }
}

TEST_F(BodyLimitTest, BodyOfExactlyTheLimitIsWhole) {
  tracker_.script("GET", "/api/full", {fixtures::reply(200, std::string(MAX_BODY_BYTES, 'x'))});
  const Outcome outcome = exchange(get("/api/full"));
  ASSERT_TRUE(outcome.has_value()) << outcome.error().description;
  EXPECT_EQ(outcome->body.size(), MAX_BODY_BYTES);
  EXPECT_FALSE(outcome->body_cut);
}

// An error answer is still the tracker's answer: its status comes back with the body cut to the
// limit and marked so.
TEST_F(BodyLimitTest, ErrorBodyPastTheLimitIsCut) {
  tracker_.script("GET", "/api/endless", {fixtures::reply(500).endless()});
  const Outcome outcome = exchange(get("/api/endless"));
  ASSERT_TRUE(outcome.has_value()) << outcome.error().description;
  EXPECT_EQ(outcome->status, 500);
  EXPECT_TRUE(outcome->body_cut);
  EXPECT_EQ(outcome->body, std::string(MAX_BODY_BYTES, 'x'));
}

}  // namespace
}  // namespace plv::http

/*
 * Tests the user operations against a scripted tracker: the exact targets they send, how user
 * records decode, and the text of their failures. The fixture builds its own tracker and a client
 * created from that tracker's base URL, runs each operation with run_alone, and drains requests
 * with only_target(), which insists that exactly one GET went out.
 */
#include "tessaly/src/api/users.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/run.h"

namespace tessaly::api {
namespace {

using fixtures::reply;
using fixtures::run_alone;

using client::ClientError;
using client::TrackerClient;

using UserResult = std::expected<model::User, ClientError>;
using UserListResult = std::expected<std::vector<model::User>, ClientError>;

class UserOperations : public testing::Test {
 protected:
  fixtures::FakeTracker tracker_;
  std::shared_ptr<const TrackerClient> client_ = TrackerClient::create(tracker_.base_url(), "t");

  // The one request an operation made.
  std::string only_target() {
    // More or fewer than one request is reported as a failure and yields an empty target, which
    // then also fails the caller's comparison.
    auto requests = tracker_.take_requests();
    if (requests.size() != 1) {
      ADD_FAILURE() << requests.size() << " requests";
      return "";
    }
    EXPECT_EQ(requests[0].method, "GET");
    return requests[0].target;
  }
};

// One operation and the exact target it must send.
struct TargetCase {
  std::string_view what;
  // Runs the operation on the client; the answer body is ignored.
  std::function<void(const TrackerClient&)> call;
  std::string_view target;
};

// A missing or empty query is left out but a blank one is kept, $top is written in full up to the
// largest 32-bit value, and a query or login is percent-encoded, including &, =, / and UTF-8
// bytes. The login 'me' goes out unchanged, asking for the same target as fetch_current_user.
TEST_F(UserOperations, SendTheirExactTargets) {
  const TargetCase cases[] = {
      {"current user", [](const TrackerClient& c) { (void)run_alone(fetch_current_user(c)); },
       "/api/users/me?fields=id,login,fullName,email,banned"},
      {"users, top 100, no query",
       [](const TrackerClient& c) { (void)run_alone(fetch_users(c, std::nullopt, 100)); },
       "/api/users?fields=id,login,fullName,email,banned&$top=100"},
      {"users, top 5, a query with a space",
       [](const TrackerClient& c) { (void)run_alone(fetch_users(c, "front end", 5)); },
       "/api/users?fields=id,login,fullName,email,banned&$top=5&query=front%20end"},
      {"users, empty query", [](const TrackerClient& c) { (void)run_alone(fetch_users(c, "", 7)); },
       "/api/users?fields=id,login,fullName,email,banned&$top=7"},
      {"users, blank query",
       [](const TrackerClient& c) { (void)run_alone(fetch_users(c, " ", 7)); },
       "/api/users?fields=id,login,fullName,email,banned&$top=7&query=%20"},
      {"users, top 0",
       [](const TrackerClient& c) { (void)run_alone(fetch_users(c, std::nullopt, 0)); },
       "/api/users?fields=id,login,fullName,email,banned&$top=0"},
      {"users, top at its largest, a query needing encoding",
       [](const TrackerClient& c) {
         (void)run_alone(fetch_users(c, "a&b=c/\xC3\xA9", 4294967295u));
       },
       "/api/users?fields=id,login,fullName,email,banned&$top=4294967295&query=a%26b%3Dc%2F%C3%A9"},
      {"user build.bot",
       [](const TrackerClient& c) { (void)run_alone(fetch_user(c, "build.bot")); },
       "/api/users/build.bot?fields=id,login,fullName,email,banned"},
      {"user a b", [](const TrackerClient& c) { (void)run_alone(fetch_user(c, "a b")); },
       "/api/users/a%20b?fields=id,login,fullName,email,banned"},
      {"user me", [](const TrackerClient& c) { (void)run_alone(fetch_user(c, "me")); },
       "/api/users/me?fields=id,login,fullName,email,banned"},
  };
  // One catch-all answer serves every case; results are discarded, so an answer that does not
  // decode as a user does not matter.
  tracker_.answer_always(reply(200, "[]"));
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.call(*client_);
    EXPECT_EQ(only_target(), c.target);
  }
}

// Missing fields of a user read as empty or false, unknown ones are ignored, and the order of the
// answer is kept.
TEST_F(UserOperations, ReadUsersWithTheirDefaults) {
  tracker_.answer_always(
      reply(200, R"([{"id": "1-1", "login": "ann", "fullName": "Ann", "email": "ann@example.com",)"
                 R"( "banned": true, "extra": {"x": [1]}}, {"login": "bot"}])"));
  const UserListResult users = run_alone(fetch_users(*client_, std::nullopt, 100));
  ASSERT_TRUE(users) << users.error().to_string();
  ASSERT_EQ(users->size(), 2u);
  EXPECT_EQ((*users)[0], (model::User{"1-1", "ann", "Ann", "ann@example.com", true}));
  EXPECT_EQ((*users)[1], (model::User{"", "bot", "", "", false}));
}

// Each failure keeps the URL asked: an HTTP status keeps the body, and a list operation answered
// with an object fails at column 0.
TEST_F(UserOperations, PassFailuresOnWithTheirText) {
  const std::string url = tracker_.url("/api/users/nobody?fields=id,login,fullName,email,banned");
  tracker_.answer_always(reply(404, R"({"error":"Not Found"})"));
  const UserResult missing = run_alone(fetch_user(*client_, "nobody"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().to_string(), "HTTP 404 from " + url + R"(: {"error":"Not Found"})");

  // Setting answer_always again replaces the earlier answer; a null banned fails at column 15, the
  // last character of the null, while a missing banned reads as false.
  tracker_.answer_always(reply(200, R"({"banned": null})"));
  const UserResult undecodable = run_alone(fetch_user(*client_, "nobody"));
  ASSERT_FALSE(undecodable);
  EXPECT_EQ(undecodable.error().to_string(),
            "decode response from " + url +
                ": invalid type: null, expected a boolean at line 1 column 15");

  tracker_.answer_always(reply(200, R"({"id": "1-1"})"));
  const UserListResult not_a_list = run_alone(fetch_users(*client_, std::nullopt, 1));
  ASSERT_FALSE(not_a_list);
  EXPECT_EQ(not_a_list.error().to_string(),
            "decode response from " +
                tracker_.url("/api/users?fields=id,login,fullName,email,banned&$top=1") +
                ": invalid type: map, expected a sequence at line 1 column 0");
}

}  // namespace
}  // namespace tessaly::api

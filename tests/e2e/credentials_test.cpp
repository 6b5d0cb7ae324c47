// A base URL with a password: the built server uses it as configured, but neither its log nor
// any answer shows the password.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/e2e/harness/plovane_process.h"
#include "tests/fixtures/fake_tracker.h"

namespace e2e {
namespace {

constexpr const char* CURRENT_USER_CALL =
    R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_current_user",)"
    R"("arguments":{}}})";

TEST(Credentials, PasswordOfTheBaseUrlIsNeitherLoggedNorAnswered) {
  fixtures::FakeTracker tracker;
  tracker.answer_always(fixtures::reply(401, "who are you"));
  const std::string port = std::to_string(tracker.port());
  auto server = start_plovane(
      Launch{}.with("YOUTRACK_BASE_URL", "http://admin:hunter2@127.0.0.1:" + port + "/"));
  ASSERT_TRUE(complete_handshake(*server));
  server->send_line(CURRENT_USER_CALL);
  const std::string url =
      "http://admin:***@127.0.0.1:" + port + "/api/users/me?fields=id,login,fullName,email,banned";
  const auto answer = server->out().read_line(PROMPTLY);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, R"({"jsonrpc":"2.0","id":1,"error":{"code":-32603,"message":"HTTP 401 from )" +
                         url + R"(: who are you"}})");
  server->close_input();
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));

  const std::string log = server->err().read_to_end(PROMPTLY);
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(  INFO plovane: starting plovane on stdio )"
                                                R"(instance=http://admin:\*\*\*@127\.0\.0\.1:)" +
                                                port + "/\n")))
      << log;
  EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;

  ASSERT_EQ(tracker.requests().size(), 1u);
  EXPECT_EQ(tracker.requests()[0].target, "/api/users/me?fields=id,login,fullName,email,banned");
}

}  // namespace
}  // namespace e2e

// The token goes only where the start-up check and the start line say the tracker is: a base URL
// that libcurl would read with another host or port, or not at all, is refused at start-up.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/e2e/harness/plovane_process.h"
#include "tests/fixtures/fake_tracker.h"

namespace e2e {
namespace {

// "{A}" and "{B}" stand for the ports of two trackers on 127.0.0.1.
struct OriginCase {
  const char* base_url;
  char receiver;      // 'A', or 0: refused at start-up
  const char* shown;  // the base URL as the start line or the error shows it
  const char* cause;  // when refused
};

const OriginCase ORIGIN_CASES[] = {
    {"http://127.0.0.1:{A}/", 'A', "http://127.0.0.1:{A}/", nullptr},
    {"http://u:pw@127.0.0.1:{A}/", 'A', "http://u:***@127.0.0.1:{A}/", nullptr},
    {"http://127.0.0.1:{B}@127.0.0.1:{A}/", 'A', "http://127.0.0.1:***@127.0.0.1:{A}/", nullptr},
    {"HTTP://127.000.000.001:{A}", 'A', "HTTP://127.000.000.001:{A}", nullptr},
    // A '\' ends the authority for the URL Standard, not for libcurl.
    {"http://127.0.0.1:{A}\\@127.0.0.1:{B}/", 0, "http://127.0.0.1:***@127.0.0.1:{B}/",
     "the HTTP client reads another port in it, so requests would not go where it points; "
     "percent-encode any `@`, `:`, `/` or `\\` in its user name or password"},
    // A tab the URL Standard skips, and libcurl refuses.
    {"http://127.0.0.1:{A}\t@127.0.0.1:{B}/", 0, "http://127.0.0.1:***@127.0.0.1:{B}/",
     "the HTTP client cannot read it: Bad password"},
    {"http:127.0.0.1:{A}", 0, "http:127.0.0.1:{A}",
     "the HTTP client cannot read it: Unsupported number of slashes following scheme"},
    {"http://127.0.0.1:{A}/a\nb", 0, "http://127.0.0.1:{A}/a\\nb",
     "the HTTP client cannot read it: Bad path"},
    {" http://127.0.0.1:{A}", 0, " http://127.0.0.1:{A}",
     "the HTTP client cannot read it: Bad scheme"},
};

std::string with_ports(std::string text, const std::string& a, const std::string& b) {
  for (const auto& [mark, port] : {std::pair{"{A}", a}, std::pair{"{B}", b}}) {
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
      text.replace(at, 3, port);
    }
  }
  return text;
}

TEST(BaseUrlOrigin, TheTokenGoesOnlyWhereTheStartLineSays) {
  fixtures::FakeTracker a;
  fixtures::FakeTracker b;
  for (auto* tracker : {&a, &b}) tracker->answer_always(fixtures::reply(401, "who are you"));
  const std::string port_a = std::to_string(a.port());
  const std::string port_b = std::to_string(b.port());
  for (const auto& c : ORIGIN_CASES) {
    SCOPED_TRACE(c.base_url);
    const std::string base_url = with_ports(c.base_url, port_a, port_b);
    const std::string shown = with_ports(c.shown, port_a, port_b);
    auto server = start_plovane(Launch{}.with("YOUTRACK_BASE_URL", base_url));
    if (c.receiver == 0) {
      EXPECT_EQ(server->err().read_to_end(PROMPTLY),
                "Error: YOUTRACK_BASE_URL is not a valid URL: " + shown + "\n\nCaused by:\n    " +
                    c.cause + "\n");
      EXPECT_EQ(server->wait(PROMPTLY), exited_with(1));
    } else {
      ASSERT_TRUE(complete_handshake(*server));
      server->send_line(tool_call_request(2, "get_current_user", "{}"));
      const auto answer = server->out().read_line(PROMPTLY);
      ASSERT_TRUE(answer.has_value());
      EXPECT_NE(answer->find("HTTP 401 from "), std::string::npos) << *answer;
      server->close_input();
      EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
      const std::string log = server->err().read_to_end(PROMPTLY);
      EXPECT_NE(log.find("starting plovane on stdio instance=" + shown + "\n"), std::string::npos)
          << log;
    }
    const auto to_a = a.take_requests();
    const auto to_b = b.take_requests();
    EXPECT_TRUE(to_b.empty());
    if (c.receiver == 'A') {
      ASSERT_EQ(to_a.size(), 1u);
      ASSERT_NE(to_a[0].header("Authorization"), nullptr);
      EXPECT_EQ(*to_a[0].header("Authorization"), "Bearer e2e-token");
    } else {
      EXPECT_TRUE(to_a.empty());
    }
  }
}

}  // namespace
}  // namespace e2e

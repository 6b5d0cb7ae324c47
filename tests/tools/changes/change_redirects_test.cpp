// A change that the tracker (or a proxy or single sign-on in front of it) answers with a
// redirect was not made: every writing tool reports the redirect as its error, and nothing but
// the change itself reaches the tracker. Neither is a redirect head that was cut off followed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/tools/changes/change_calls.h"
#include "tests/tools/tool_test.h"

namespace plovane::tools {
namespace {

using fixtures::reply;

class ChangeRedirects : public ToolTest {
 protected:
  void SetUp() override {
    // Where the redirects lead answers as a login page would, for any method.
    for (const char* method : {"GET", "POST", "DELETE"}) {
      for (const char* target : {"/login", "/final"}) {
        tracker_.script(method, target, {reply(200, "<html>Sign in</html>")});
      }
    }
  }

  std::string refused(std::uint16_t status, const Change& change, std::string_view location) {
    return "HTTP " + std::to_string(status) + " from " + tracker_.url(change.target) +
           ": redirect not followed (Location: " + tracker_.url(location) +
           "): the change was not sent there";
  }
};

// A login page behind an expired proxy or single sign-on session answers every request with a
// redirect to itself: no writing tool may report that as done.
TEST_F(ChangeRedirects, EveryWritingToolFailsWithTheRedirectAndSendsOnlyTheChange) {
  for (const Change& change : changes()) {
    SCOPED_TRACE(change.tool);
    tracker_.script(change.method, change.target,
                    {reply(302, "<html>Found</html>").with_header("Location", "/login")});
    const ToolText text = run(change.call(*client_));
    ASSERT_FALSE(text.has_value()) << *text;
    EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{-32603, refused(302, change, "/login")}));
    EXPECT_EQ(requests(), std::vector<std::string>{change.method + " " + change.target});
  }
}

// Whatever the redirect's status, a DELETE goes nowhere else: not as a GET after a 303, not
// repeated at the new path after a 301, 302, 307 or 308.
TEST_F(ChangeRedirects, DeleteIsNeverRepeatedElsewhere) {
  const Change change = changes()[1];
  ASSERT_EQ(change.tool, "delete_issue");
  constexpr std::uint16_t STATUSES[] = {301, 302, 303, 307, 308};
  for (const std::uint16_t status : STATUSES) {
    SCOPED_TRACE(status);
    tracker_.script("DELETE", change.target,
                    {reply(status).with_header("Location", tracker_.url("/final"))});
    const ToolText text = run(change.call(*client_));
    ASSERT_FALSE(text.has_value()) << *text;
    EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{-32603, refused(status, change, "/final")}));
    EXPECT_EQ(requests(), std::vector<std::string>{"DELETE /api/issues/P-1"});
  }
}

// A redirect head that the connection cut off after its Location line is no answer: the change
// fails as after any head cut off, once, saying it may have been made, and nothing is sent where
// the Location leads, not even when it leads back to the change itself.
TEST_F(ChangeRedirects, RedirectHeadCutOffFailsTheChangeOnce) {
  const Change change = changes()[1];
  const std::string url = tracker_.url(change.target);
  const std::string LOCATIONS[] = {"/final/api/issues/P-1", url};
  for (const std::string& location : LOCATIONS) {
    SCOPED_TRACE(location);
    tracker_.script(
        "DELETE", change.target,
        {fixtures::head_cut_off("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\n")});
    const ToolText text = run(change.call(*client_));
    ASSERT_FALSE(text.has_value()) << *text;
    EXPECT_EQ(text.error(),
              (plv::mcp::ProtocolError{
                  -32603, "transport error to " + url + ": error sending request for url (" + url +
                              "); the whole request was sent and no answer came, so the change "
                              "may have been made: check before repeating it"}));
    EXPECT_EQ(requests(), std::vector<std::string>{"DELETE /api/issues/P-1"});
  }
}

}  // namespace
}  // namespace plovane::tools

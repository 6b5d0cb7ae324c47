// A change is reported done only on an answer the tracker's API gives, and reported as not sent
// only when it cannot have gone out whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/json/value.h"
#include "tessaly/src/client/requests.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::client {
namespace {

using fixtures::reply;
namespace json = plv::json;

constexpr const char* HTML_TAIL = ", Content-Type text/html), so the change was probably not made";
constexpr const char* NOT_JSON_TAIL =
    ", a body that is not JSON), so the change was probably not made";

// A gateway in front of the tracker (single sign-on, a captive portal) answers every request with
// its own page and a 2xx status; the tracker's API answers a change with JSON or with nothing.
TEST_F(TrackerTest, AChangeCountsOnlyOnAnAnswerOfTheTrackersApi) {
  const std::string url = tracker_.url("/api/x");
  const std::string lead = "the answer from " + url + " did not come from the tracker's API (HTTP ";
  const std::string login_page = "<!DOCTYPE html>\n<html><body>Sign in</body></html>\n";
  struct AnswerCase {
    const char* name;
    fixtures::Answer answer;
    std::string error;  // post_json and delete_ alike; empty when the change counts as done
  };
  const AnswerCase cases[] = {
      {"login page served as HTML",
       reply(200, login_page).with_header("Content-Type", "text/html; charset=utf-8"),
       lead + "200" + HTML_TAIL},
      {"login page without a type", reply(200, login_page), lead + "200" + NOT_JSON_TAIL},
      {"login page in upper case",
       reply(201, "<HTML></HTML>").with_header("Content-Type", " TEXT/HTML ;charset=UTF-8"),
       lead + "201" + HTML_TAIL},
      {"XHTML page", reply(200, "<html/>").with_header("Content-Type", "application/xhtml+xml"),
       lead + "200" + HTML_TAIL},
      {"JSON served as HTML", reply(200, "{}").with_header("Content-Type", "text/html"),
       lead + "200" + HTML_TAIL},
      {"page claiming to be JSON",
       reply(200, login_page).with_header("Content-Type", "application/json"),
       lead + "200" + NOT_JSON_TAIL},
      {"plain text", reply(200, "OK"), lead + "200" + NOT_JSON_TAIL},
      {"JSON with text after it", reply(200, "{} <html>"), lead + "200" + NOT_JSON_TAIL},
      {"an empty object", reply(200, "{}"), ""},
      {"the tracker's JSON",
       reply(200, R"({"id":"4-1","text":"note","$type":"IssueComment"})")
           .with_header("Content-Type", "application/json;charset=UTF-8"),
       ""},
      {"JSON with white space around", reply(201, " \r\n[1, 2]\n\t"), ""},
      {"an empty 200", reply(200), ""},
      {"an empty 200 served as HTML", reply(200).with_header("Content-Type", "text/html"), ""},
      {"white space served as HTML", reply(200, " \n").with_header("Content-Type", "text/html"),
       ""},
      {"an empty 204", reply(204), ""},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    tracker_.script("POST", "/api/x", {c.answer});
    tracker_.script("DELETE", "/api/x", {c.answer});
    const auto posted = run(post_json(*client_, "/api/x", json::Object{}));
    const auto deleted = run(delete_(*client_, "/api/x"));
    if (c.error.empty()) {
      EXPECT_TRUE(posted.has_value()) << posted.error().to_string();
      EXPECT_TRUE(deleted.has_value()) << deleted.error().to_string();
    } else {
      ASSERT_FALSE(posted.has_value());
      EXPECT_EQ(posted.error().to_string(), c.error);
      EXPECT_EQ(posted.error().accepted_status(), 0u);
      ASSERT_FALSE(deleted.has_value());
      EXPECT_EQ(deleted.error().to_string(), c.error);
      // A change read as a record fails the same way, not as a body that did not decode.
      tracker_.script("POST", "/api/x", {c.answer});
      const auto read = run(post_json_as<json::Value>(*client_, "/api/x", json::Object{}));
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(read.error().to_string(), c.error);
    }
  }
  EXPECT_EQ(tracker_.requests().size(), 2 * std::size(cases) + 8);
}

// A GET that a gateway answers with its page fails to decode, as before.
TEST_F(TrackerTest, AReadAnsweredByAPageFailsToDecode) {
  tracker_.script("GET", "/api/x",
                  {reply(200, "<html></html>").with_header("Content-Type", "text/html")});
  const auto read = run(get_json<json::Value>(*client_, "/api/x"));
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().to_string(), "decode response from " + tracker_.url("/api/x") +
                                          ": expected value at line 1 column 1");
}

// The tracker receives the change whole and answers after the deadline, or never: the change may
// have been made. A change that could not go out whole (nothing listening, a peer that reads
// nothing) says only that it failed.
TEST_F(TrackerTest, AChangeIsToldSentOnlyWhenItWentOutWhole) {
  client_ = client_with("secret", std::chrono::milliseconds(500));
  const fixtures::RefusingPort refusing;
  const fixtures::UnreadPort unread;
  tracker_.script("POST", "/api/late", {reply(200, "{}").after(std::chrono::seconds(3))});
  tracker_.script("DELETE", "/api/late", {reply(200).after(std::chrono::seconds(3))});
  const std::string may_have =
      "; the whole request was sent and no answer came, so the change may have been made: check "
      "before repeating it";
  const auto sending_error = [](const std::string& url) {
    return "transport error to " + url + ": error sending request for url (" + url + ")";
  };
  const std::string late = tracker_.url("/api/late");
  const auto posted_late = run(post_json(*client_, "/api/late", json::Object{}));
  ASSERT_FALSE(posted_late.has_value());
  EXPECT_EQ(posted_late.error().to_string(), sending_error(late) + may_have);
  const auto deleted_late = run(delete_(*client_, "/api/late"));
  ASSERT_FALSE(deleted_late.has_value());
  EXPECT_EQ(deleted_late.error().to_string(), sending_error(late) + may_have);

  const auto to_refusing = client_with("secret", std::chrono::milliseconds(500), refusing.url(""));
  const auto refused = run(post_json(*to_refusing, "/api/x", json::Object{}));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().to_string(), sending_error(refusing.url("/api/x")));
  const auto refused_delete = run(delete_(*to_refusing, "/api/x"));
  ASSERT_FALSE(refused_delete.has_value());
  EXPECT_EQ(refused_delete.error().to_string(), sending_error(refusing.url("/api/x")));

  // More than the kernel holds for a peer that reads nothing: the request never goes out whole.
  const auto to_unread = client_with("secret", std::chrono::milliseconds(500), unread.url(""));
  json::Object huge;
  huge.append("text", std::string(std::size_t{48} << 20, 'x'));
  const auto stuck = run(post_json(*to_unread, "/api/x", json::Value(std::move(huge))));
  ASSERT_FALSE(stuck.has_value());
  EXPECT_EQ(stuck.error().to_string(), sending_error(unread.url("/api/x")));
  EXPECT_FALSE(stuck.error().was_sent_unanswered());
}

}  // namespace
}  // namespace tessaly::client

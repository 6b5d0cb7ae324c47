/*
 * Tests the one-shot request helpers post_json, post_json_as, delete_ and get_json against a fake
 * tracker that serves scripted replies. Each test scripts replies per method and path with
 * tracker_.script, or one reply for every request with answer_always, then drives one helper
 * through TrackerTest's run(). It then compares the error text and checks what the tracker
 * recorded. Failures read "HTTP <status> from <url>: <body>", "transport error to <url>: ..." or
 * "decode response from <url>: ...". A change request whose outcome is unknown gets a suffix
 * saying the change was probably or possibly made.
 */
#include "tessaly/src/client/requests.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/json/value.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::client {
namespace {

using fixtures::reply;
namespace json = plv::json;

TEST_F(TrackerTest, PostAndDeleteAreSentOnceWhateverTheStatus) {
  // Two replies are scripted, but only the 502 is served; the unused 200 shows that a failed POST
  // is not sent a second time.
  tracker_.script("POST", "/api/issues", {reply(502, "bad gateway"), reply(200)});
  tracker_.script("DELETE", "/api/issues/PROJ-1", {reply(502, "bad gateway"), reply(200)});

  // On a non-2xx status the error carries the status, the full URL built from the base URL and the
  // path, and the body text.
  const auto posted = run(post_json(*client_, "/api/issues", json::Object{}));
  ASSERT_FALSE(posted.has_value());
  EXPECT_EQ(posted.error().to_string(),
            "HTTP 502 from " + tracker_.url("/api/issues") + ": bad gateway");
  const auto deleted = run(delete_(*client_, "/api/issues/PROJ-1"));
  ASSERT_FALSE(deleted.has_value());
  EXPECT_EQ(deleted.error().to_string(),
            "HTTP 502 from " + tracker_.url("/api/issues/PROJ-1") + ": bad gateway");
  // One POST and one DELETE; a retry of either would raise the count to 3 or 4.
  EXPECT_EQ(tracker_.requests().size(), 2u);
}

TEST_F(TrackerTest, PostSendsTheBodyAsCompactJson) {
  // The query string is part of the scripted path, so the request target must carry it exactly.
  tracker_.script("POST", "/api/issues?fields=id", {reply(200, R"({"id":"2-7"})")});
  json::Object project;
  project.append("id", "0-1");
  json::Object body;
  body.append("project", std::move(project));
  // The inner quotes check that string escapes reach the serialized body as \".
  body.append("summary", "Crash on \"save\"");
  // Members come out in append order with no spaces, which the exact body comparison below relies
  // on.
  body.append("tags", json::Array{json::Value(true), json::Value(nullptr), json::Value(3)});

  const auto answer = run(post_json(*client_, "/api/issues?fields=id", json::Value(body)));
  ASSERT_TRUE(answer.has_value()) << answer.error().to_string();
  // On success post_json hands back the response body as text, without parsing it.
  EXPECT_EQ(*answer, R"({"id":"2-7"})");
  const auto requests = tracker_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body,
            R"({"project":{"id":"0-1"},"summary":"Crash on \"save\"","tags":[true,null,3]})");
  ASSERT_NE(requests[0].header("Content-Type"), nullptr);
  EXPECT_EQ(*requests[0].header("Content-Type"), "application/json");
  // The token is the fixture's default one from client_with("secret").
  EXPECT_EQ(*requests[0].header("Authorization"), "Bearer secret");
}

TEST_F(TrackerTest, EmptySuccessBodyFailsToReadButSuitsPostAndDelete) {
  // Every request, on any path, gets a 200 with an empty body.
  tracker_.answer_always(reply(200));
  const std::string url = tracker_.url("/api/users/me");

  const auto read = run(get_json<json::Value>(*client_, "/api/users/me"));
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().to_string(),
            "decode response from " + url + ": EOF while parsing a value at line 1 column 0");
  // The same decode error gains the accepted-status note, because a 200 to a POST means the change
  // was likely applied.
  const auto read_after_post = run(post_json_as<json::Value>(*client_, "/api/users/me", {}));
  ASSERT_FALSE(read_after_post.has_value());
  EXPECT_EQ(read_after_post.error().to_string(),
            read.error().to_string() +
                "; the tracker answered 200, so the change was probably made: check before "
                "repeating it");

  // post_json does not decode, so the empty body comes back as an empty string.
  const auto posted = run(post_json(*client_, "/api/users/me", json::Object{}));
  ASSERT_TRUE(posted.has_value());
  EXPECT_EQ(*posted, "");
  EXPECT_TRUE(run(delete_(*client_, "/api/users/me")).has_value());
}

// A change whose 2xx answer then fails, or whose whole request went out and got no answer,
// keeps its error and says that the change may have been made; no other failure, and no GET,
// says so.
TEST_F(TrackerTest, AChangeThatMayHaveBeenMadeSaysSo) {
  const std::string url = tracker_.url("/api/x");
  const std::string accepted = ", so the change was probably made: check before repeating it";
  const std::string unanswered =
      "; the whole request was sent and no answer came, so the change may have been made: check "
      "before repeating it";
  const std::string not_sent_there =
      "transport error to " + url + ": error sending request for url (" + url + ")";
  // One scripted answer and what each of the three change helpers must report for it.
  // accepted_status is the 2xx status the error keeps, or 0 when there was none, and
  // sent_unanswered marks a request that went out whole with no reply.
  struct ChangeCase {
    fixtures::Answer answer;
    std::uint16_t accepted_status;
    bool sent_unanswered;
    std::string post_error;     // post_json; empty when it succeeds
    std::string post_as_error;  // post_json_as<Array>
    std::string delete_error;   // delete_; empty when it succeeds
  };
  const std::string body_broke = "transport error to " + url + ": error decoding response body";
  // Of the five answers, only the cut-off 404 gets no note: the tracker refused the change, so its
  // plain HTTP error with an empty body is kept. The closed connection is the only one that sets
  // was_sent_unanswered.
  const ChangeCase cases[] = {
      {reply(201, R"({"id": "2-)").cut_short(), 201, false,
       body_broke + "; the tracker answered 201" + accepted,
       body_broke + "; the tracker answered 201" + accepted,
       body_broke + "; the tracker answered 201" + accepted},
      {reply(200, R"({"id": "2-1"})"), 200, false, "",
       "decode response from " + url +
           ": invalid type: map, expected a sequence at line 1 column 0; the tracker answered 200" +
           accepted,
       ""},
      {reply(204), 204, false, "",
       "decode response from " + url +
           ": EOF while parsing a value at line 1 column 0; the tracker answered 204" + accepted,
       ""},
      {reply(404, "gone").cut_short(), 0, false, "HTTP 404 from " + url + ": ",
       "HTTP 404 from " + url + ": ", "HTTP 404 from " + url + ": "},
      {fixtures::closed_before_head(), 0, true, not_sent_there + unanswered,
       not_sent_there + unanswered, not_sent_there + unanswered},
  };
  for (const ChangeCase& c : cases) {
    // post_as_error differs for every case, so it labels whichever case fails.
    SCOPED_TRACE(c.post_as_error);
    // Each call uses up its scripted answer, so the same answer is scripted again before each
    // helper.
    tracker_.script("POST", "/api/x", {c.answer});
    const auto posted = run(post_json(*client_, "/api/x", json::Object{}));
    // For the 200 and 204 cases post_json succeeds because it reads no JSON; post_json_as still
    // fails on the same reply.
    if (c.post_error.empty()) {
      EXPECT_TRUE(posted.has_value());
    } else {
      ASSERT_FALSE(posted.has_value());
      EXPECT_EQ(posted.error().to_string(), c.post_error);
      EXPECT_EQ(posted.error().accepted_status(), c.accepted_status);
      EXPECT_EQ(posted.error().was_sent_unanswered(), c.sent_unanswered);
    }
    tracker_.script("POST", "/api/x", {c.answer});
    // An array is expected, so the 200 object body fails with "invalid type: map" and the 204
    // empty body fails with EOF. post_json_as therefore fails in all five cases.
    const auto read = run(post_json_as<json::Array>(*client_, "/api/x", json::Object{}));
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().to_string(), c.post_as_error);
    EXPECT_EQ(read.error().accepted_status(), c.accepted_status);
    tracker_.script("DELETE", "/api/x", {c.answer});
    const auto deleted = run(delete_(*client_, "/api/x"));
    if (c.delete_error.empty()) {
      EXPECT_TRUE(deleted.has_value());
    } else {
      ASSERT_FALSE(deleted.has_value());
      EXPECT_EQ(deleted.error().to_string(), c.delete_error);
    }
  }

  // A GET changes nothing: a 2xx body that breaks off, or a request left unanswered, keeps the
  // plain transport error.
  tracker_.script("GET", "/api/x", {reply(200, "[1, 2").cut_short()});
  // The 2xx body breaks off as in the first case, but a GET keeps the bare transport error with no
  // "probably made" suffix.
  const auto got = run(get_json<json::Array>(*client_, "/api/x"));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().to_string(), body_broke);
  tracker_.script("GET", "/api/x", {fixtures::closed_before_head()});
  const auto unanswered_get = run(get_json<json::Array>(*client_, "/api/x"));
  ASSERT_FALSE(unanswered_get.has_value());
  // No "may have been made" suffix either, although the request went out and got no answer.
  EXPECT_EQ(unanswered_get.error().to_string(), not_sent_there);
}

TEST_F(TrackerTest, ListBodyReadsWithWhiteSpaceButNotTrailingCharacters) {
  // After the array comes a space and a letter, and the letter is the error.
  tracker_.script("GET", "/api/a", {reply(200, "[] x")});
  // Blank lines and spaces after the value are allowed.
  tracker_.script("GET", "/api/b", {reply(200, "[]\n\n  \n")});
  // get_json<Array> accepts any element kinds: here an object and a number.
  tracker_.script("GET", "/api/c", {reply(200, R"( [{"id":"1"}, 2] )")});

  const auto trailing = run(get_json<json::Array>(*client_, "/api/a"));
  ASSERT_FALSE(trailing.has_value());
  // Column 4 is the "x": '[' is 1, ']' is 2, the space is 3.
  EXPECT_EQ(trailing.error().to_string(), "decode response from " + tracker_.url("/api/a") +
                                              ": trailing characters at line 1 column 4");
  const auto empty = run(get_json<json::Array>(*client_, "/api/b"));
  ASSERT_TRUE(empty.has_value()) << empty.error().to_string();
  EXPECT_TRUE(empty->empty());
  const auto two = run(get_json<json::Array>(*client_, "/api/c"));
  ASSERT_TRUE(two.has_value()) << two.error().to_string();
  EXPECT_EQ(two->size(), 2u);
}

TEST_F(TrackerTest, NestingReadsTo127LevelsAndFailsAtThe128th) {
  // 127 opening then 127 closing brackets stay within the depth limit.
  tracker_.script("GET", "/api/deep", {reply(200, std::string(127, '[') + std::string(127, ']'))});
  tracker_.script("GET", "/api/deeper",
                  {reply(200, std::string(128, '[') + std::string(128, ']'))});
  EXPECT_TRUE(run(get_json<json::Value>(*client_, "/api/deep")).has_value());
  const auto deeper = run(get_json<json::Value>(*client_, "/api/deeper"));
  ASSERT_FALSE(deeper.has_value());
  // Parsing stops at the 128th '[' itself, hence column 128.
  EXPECT_EQ(deeper.error().to_string(), "decode response from " + tracker_.url("/api/deeper") +
                                            ": recursion limit exceeded at line 1 column 128");
}

// An error page is shown whole up to 64 KiB; of a longer one, its start and the count of the
// bytes left out.
TEST_F(TrackerTest, ErrorPageIsShownUpToItsBound) {
  // 64 KiB is 65536 bytes.
  constexpr std::size_t BOUND = 64 * 1024;
  std::string page = "<!DOCTYPE html>\n<html><body>\n";
  for (int i = 0; i < 5000; ++i) page += "<p>line " + std::to_string(i) + "</p>\n";
  page += "</body></html>\n";
  // The first 65536 bytes are what a cut error shows, and a page of exactly that size is shown
  // uncut.
  const std::string short_page = page.substr(0, BOUND);
  tracker_.script("GET", "/api/issues/NOPE-1", {reply(404, page)});
  tracker_.script("GET", "/api/issues/NOPE-2", {reply(404, short_page)});
  const auto result = run(get_json<json::Value>(*client_, "/api/issues/NOPE-1"));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(),
            "HTTP 404 from " + tracker_.url("/api/issues/NOPE-1") + ": " + short_page + "\u2026 (" +
                std::to_string(page.size() - BOUND) + " more bytes not shown)");
  const auto whole = run(get_json<json::Value>(*client_, "/api/issues/NOPE-2"));
  ASSERT_FALSE(whole.has_value());
  // Exactly at the bound the page is shown whole, with no ellipsis or count.
  EXPECT_EQ(whole.error().to_string(),
            "HTTP 404 from " + tracker_.url("/api/issues/NOPE-2") + ": " + short_page);
}

TEST_F(TrackerTest, InvalidUtf8InAnErrorBodyBecomesReplacementCharacters) {
  // The body mixes valid text with byte runs that are not valid UTF-8.
  tracker_.script("POST", "/api/commands", {reply(400, "bad \xFF value \xE2\x82(\xC3")});
  const auto result = run(post_json(*client_, "/api/commands", json::Object{}));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(),
            "HTTP 400 from " + tracker_.url("/api/commands") + ": bad \uFFFD value \uFFFD(\uFFFD");
}

TEST_F(TrackerTest, RequestUrlIsTheBaseUrlFollowedByThePath) {
  // An empty token, and a base URL with a path and three trailing slashes.
  client_ = client_with("", std::chrono::seconds(5), tracker_.base_url() + "/tracker///");
  tracker_.answer_always(reply(200, "{}"));
  const auto result = run(get_json<json::Value>(*client_, "/api/users/me?fields=id,login"));
  ASSERT_TRUE(result.has_value()) << result.error().to_string();
  const auto requests = tracker_.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The slashes are dropped and the path appended, so no "//" appears between "/tracker" and
  // "/api".
  EXPECT_EQ(requests[0].target, "/tracker/api/users/me?fields=id,login");
  // An empty token still gives the scheme and its space.
  EXPECT_NE(requests[0].head.find("\r\nAuthorization: Bearer \r\n"), std::string::npos);
}

TEST_F(TrackerTest, TokenWithLineFeedFailsPostAndDeleteAtOnce) {
  // A token holding a line feed cannot form a single header line.
  client_ = client_with("a\nX-Injected: 1");
  const auto posted = run(post_json(*client_, "/api/issues", json::Object{}));
  ASSERT_FALSE(posted.has_value());
  // "builder error": the request fails while it is being built, before anything is sent.
  EXPECT_EQ(posted.error().to_string(),
            "transport error to " + tracker_.url("/api/issues") + ": builder error");
  const auto deleted = run(delete_(*client_, "/api/issues/X-1"));
  ASSERT_FALSE(deleted.has_value());
  EXPECT_EQ(deleted.error().to_string(),
            "transport error to " + tracker_.url("/api/issues/X-1") + ": builder error");
  // Neither request reached the tracker.
  EXPECT_TRUE(tracker_.requests().empty());
}

}  // namespace
}  // namespace tessaly::client

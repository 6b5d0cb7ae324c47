#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/http/client.h"
#include "platform/http/shown_url.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/platform/http/exchange.h"

namespace plv::http {
namespace {

// Nothing may turn a path into another one: "." and ".." segments, plain or encoded, reach the
// tracker as they were joined, and failure texts show that same form.
TEST_F(ExchangeTest, PathGoesOutAsJoinedDotSegmentsIncluded) {
  constexpr std::string_view TARGETS[] = {
      "/api/issues/..",        "/api/issues/.",          "/api/issues/../x", "/api/./issues",
      "/api/issues/%2E%2E",    "/api/issues/%2e%2e/x",   "/api/issues/.%2e", "/api/issues/..?a=1",
      "/api/issues/x/../../y", "/api/issues/%252e%252e",
  };
  const fixtures::RefusingPort refusing;
  for (const std::string_view target : TARGETS) {
    SCOPED_TRACE(target);
    tracker_.answer_always(fixtures::reply(200, "ok"));
    ASSERT_TRUE(exchange(get(target)).has_value());
    const auto requests = tracker_.take_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].head.starts_with("GET " + std::string(target) + " HTTP/1.1\r\n"))
        << requests[0].head;

    const std::string url = refusing.url(target);
    const Outcome refused = exchange(request(Method::Delete, url));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().description, "error sending request for url (" + url + ")");
  }
}

TEST(ShownUrl, HidesThePasswordAndNothingElse) {
  struct ShownCase {
    std::string_view url;
    std::string_view shown;
  };
  constexpr ShownCase CASES[] = {
      {"https://user:secret@yt.example.com/api/x", "https://user:***@yt.example.com/api/x"},
      {"https://user:@yt.example.com", "https://user:***@yt.example.com"},
      {"https://:secret@yt.example.com/", "https://:***@yt.example.com/"},
      {"http://u:p:q@h:8080/a?b=c:d@e", "http://u:***@h:8080/a?b=c:d@e"},
      {"http://u:p@x@h/", "http://u:***@h/"},
      {"HTTPS://U:P@H/", "HTTPS://U:***@H/"},
      {"http:\\\\u:p@h/", "http:\\\\u:***@h/"},
      {"http:u:p@h/", "http:u:***@h/"},
      {"https://user@yt.example.com/", "https://user@yt.example.com/"},
      {"https://yt.example.com/api/a:b@c", "https://yt.example.com/api/a:b@c"},
      {"https://yt.example.com:8443/?q=u:p@h", "https://yt.example.com:8443/?q=u:p@h"},
      {"https://yt.example.com#u:p@h", "https://yt.example.com#u:p@h"},
      {"not a url", "not a url"},
      {"", ""},
      // Read as a parser reads it, invalid or not: leading controls and spaces, and tabs and line
      // ends anywhere, are skipped; the text shown keeps them.
      {"http://u:S3cr3tPw@127.0.0.1:99999", "http://u:***@127.0.0.1:99999"},
      {" \x01http://u:p@h/", " \x01http://u:***@h/"},
      {"ht\ttp://u:p@h/", "ht\ttp://u:***@h/"},
      {"http:/\n/u:p\r@h/", "http:/\n/u:***@h/"},
      {"http://u:p\x1b[2J@h/", "http://u:***@h/"},
      // A scheme left out: what would be the scheme is the user name.
      {"u:pw@host", "u:***@host"},
      {"admin:pw@tracker.example/youtrack", "admin:***@tracker.example/youtrack"},
      {"not a url u:p@h", "not a url u:***@h"},
      {"mailto:x@example.com", "mailto:***@example.com"},
      {"http://u@h/a:b@c", "http://u@h/a:b@c"},
      {"u@host:8080", "u@host:8080"},
  };
  for (const ShownCase& c : CASES) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(shown_url(c.url), c.shown);
  }
}

// A setting's URL hides, beside what shown_url hides, all that may be a password of a text no
// parser reads alike: from the first ':' that does not end a scheme to the last '@'.
TEST(ShownUrl, ConfiguredUrlsHideWhatMayBeAPasswordWhereverTheHostIs) {
  struct ShownCase {
    std::string_view url;
    std::string_view shown;
  };
  constexpr ShownCase CASES[] = {
      {"http://admin:pa/ss@host", "http://admin:***@host"},
      {"http://admin:pa#ss@host", "http://admin:***@host"},
      {"http://admin:pa?ss@host/x", "http://admin:***@host/x"},
      {"http://admin:pa\\ss@host", "http://admin:***@host"},
      {"http://admin:p@ss@host", "http://admin:***@host"},
      {"\"https://admin:s3cr3t@host\"", "\"https://admin:***@host\""},
      {"'https://admin:s3cr3t@host'", "'https://admin:***@host'"},
      {"<https://admin:s3cr3t@host>", "<https://admin:***@host>"},
      {"YOUTRACK_BASE_URL=https://admin:s3cr3t@host", "YOUTRACK_BASE_URL=https://admin:***@host"},
      {"https//admin:s3cr3t@host", "https//admin:***@host"},
      {"htps//admin:s3cr3t@host", "htps//admin:***@host"},
      {"https:/admin:s3cr3t@host", "https:/admin:***@host"},
      {"admin:/s3cr3t@host", "admin:***@host"},
      {"https:/s3cr3t@host", "https:***@host"},
      {"http://admin:12/s3cr3t@host", "http://admin:***@host"},
      // Passwords the parser finds keep being hidden as shown_url hides them.
      {"http://u:p@h/", "http://u:***@h/"},
      {" \x01http://u:p@h/", " \x01http://u:***@h/"},
      {"u:pw@host", "u:***@host"},
      // No password to hide: a user name alone, no '@', or no ':' before the last '@'.
      {"https://user@yt.example.com/", "https://user@yt.example.com/"},
      {"u@host:8080", "u@host:8080"},
      {"https://admin:s3cr3t/host", "https://admin:s3cr3t/host"},
      {"", ""},
  };
  for (const ShownCase& c : CASES) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(shown_configured_url(c.url), c.shown);
  }
}

// The credentials still go out as before; only the texts hide the password.
TEST_F(ExchangeTest, PasswordOfTheUrlIsHiddenInFailuresOnly) {
  const std::string port = std::to_string(tracker_.port());
  tracker_.script("GET", "/api/x", {fixtures::reply(200, "ok")});
  const Outcome sent =
      exchange(request(Method::Get, "http://user:pw@127.0.0.1:" + port + "/api/x"));
  ASSERT_TRUE(sent.has_value()) << sent.error().description;
  const auto requests = tracker_.take_requests();
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_NE(requests[0].header("Authorization"), nullptr);
  EXPECT_EQ(*requests[0].header("Authorization"), "Bearer t");

  const fixtures::RefusingPort refusing;
  const std::string refused_port = std::to_string(refusing.port());
  const Outcome refused =
      exchange(request(Method::Get, "http://user:pw@127.0.0.1:" + refused_port + "/api/x"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().description,
            "error sending request for url (http://user:***@127.0.0.1:" + refused_port + "/api/x)");

  const Outcome builder = exchange(request(Method::Get, "ftp://user:pw@127.0.0.1/x"));
  ASSERT_FALSE(builder.has_value());
  EXPECT_EQ(builder.error().description, "builder error for url (ftp://user:***@127.0.0.1/x)");
}

}  // namespace
}  // namespace plv::http

/*
 * Tests how TrackerClient trims its configured base URL, joins it with request paths and keeps its
 * token, and how encode_path_segment percent-encodes one path segment.
 */
#include "tessaly/src/client/tracker_client.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tessaly::client {
namespace {

TEST(TrackerClient, DropsEveryTrailingSlashAndNothingElse) {
  struct BaseCase {
    std::string_view configured;
    std::string_view base_url;
  };
  // Only trailing '/' characters go. Letter case, a space after a slash and inner path parts stay
  // as given, and "///" trims to the empty string.
  constexpr BaseCase CASES[] = {
      {"https://yt.example.com", "https://yt.example.com"},
      {"https://yt.example.com/", "https://yt.example.com"},
      {"https://yt.example.com///", "https://yt.example.com"},
      {"https://yt.example.com/tracker/", "https://yt.example.com/tracker"},
      {"https://YT.example.com/ ", "https://YT.example.com/ "},
      {"///", ""},
      {"", ""},
  };
  for (const BaseCase& c : CASES) {
    SCOPED_TRACE(c.configured);
    // No HTTP client is passed; base_url and url_for work without one.
    const TrackerClient client(std::string(c.configured), "token", nullptr);
    EXPECT_EQ(client.base_url(), c.base_url);
    EXPECT_EQ(client.url_for("/api/issues"), std::string(c.base_url) + "/api/issues");
  }
}

TEST(TrackerClient, CreateKeepsTheTokenAsGiven) {
  // The token keeps its spaces and line feed, while only the URL is trimmed.
  const auto client = TrackerClient::create("http://127.0.0.1:1/", " perm:a\nb ");
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->base_url(), "http://127.0.0.1:1");
  EXPECT_EQ(client->token(), " perm:a\nb ");
  EXPECT_EQ(client->url_for("/api/users/me"), "http://127.0.0.1:1/api/users/me");
}

TEST(EncodePathSegment, KeepsUnreservedBytesAndEncodesTheRest) {
  struct EncodeCase {
    std::string_view text;
    std::string_view encoded;
  };
  // Letters, digits and "-._~" are kept. Every other byte becomes %XX in upper-case hex, whether
  // it is a control byte, a UTF-8 byte or reserved punctuation.
  constexpr EncodeCase CASES[] = {
      {"PROJ-123", "PROJ-123"},
      {"a b", "a%20b"},
      {"project: PROJ #Unresolved", "project%3A%20PROJ%20%23Unresolved"},
      {"a/b", "a%2Fb"},
      {"50%", "50%25"},
      {"\xC3\xA9", "%C3%A9"},
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"!*'()+,;:/?#[]&=$ ", "%21%2A%27%28%29%2B%2C%3B%3A%2F%3F%23%5B%5D%26%3D%24%20"},
      {std::string_view("\x00\x7F\xFF", 3), "%00%7F%FF"},
      // Exactly a dot segment: the dots are encoded too, so that it can never be one.
      {".", "%2E"},
      {"..", "%2E%2E"},
      {"...", "..."},
      {".a", ".a"},
      {"a..", "a.."},
      {"%2e%2e", "%252e%252e"},
      {".%2e", ".%252e"},
  };
  // Since '%' is encoded as %25, input like "%2e%2e" is encoded again, never decoded. A lone "."
  // or ".." is fully encoded, while "..." stays as given.
  for (const EncodeCase& c : CASES) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(encode_path_segment(c.text), c.encoded);
  }
}

}  // namespace
}  // namespace tessaly::client

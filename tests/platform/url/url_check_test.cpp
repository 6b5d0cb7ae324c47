/*
 * Tests url::check, which accepts an absolute URL or returns the parser's failure as text. A table
 * of refused inputs gives the message each must produce, and a table of accepted inputs must pass.
 * The last test fixes the text failure_text gives for each Failure value. That text is the same
 * string check reports, so the message rows and the failure texts stay tied together.
 */
#include "platform/url/url_check.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

#include "platform/url/failure.h"

namespace {

struct RefusedCase {
  std::string_view input;
  std::string_view message;
};

constexpr RefusedCase REFUSED_CASES[] = {
    // No scheme: nothing to resolve a relative reference against.
    {"", "relative URL without a base"},
    {"   \t\n", "relative URL without a base"},
    {"example.com", "relative URL without a base"},
    {"/api/issues", "relative URL without a base"},
    {"//example.com", "relative URL without a base"},
    {"1http://example.com", "relative URL without a base"},
    {"ht tp://example.com", "relative URL without a base"},
    // A special scheme needs a host.
    {"http://", "empty host"},
    {"https:", "empty host"},
    {"http://:80", "empty host"},
    {"http://@/", "empty host"},
    {"http://user:pass@", "empty host"},
    {"http://%C2%AD/", "empty host"},
    {"sc://:1/", "empty host"},
    // Ports are decimal digits up to 65535.
    {"http://a:99999", "invalid port number"},
    {"http://a:65536", "invalid port number"},
    {"http://a:99999999999999999999999", "invalid port number"},
    {"http://a:b", "invalid port number"},
    {"http://a:8080x/", "invalid port number"},
    {"http://a:-1", "invalid port number"},
    {"sc://a:1\\", "invalid port number"},
    // A host ending in a number must be an IPv4 address.
    {"http://1.2.3.999", "invalid IPv4 address"},
    {"http://1.2.3.4.5", "invalid IPv4 address"},
    {"http://256.0.0.1", "invalid IPv4 address"},
    {"http://4294967296", "invalid IPv4 address"},
    {"http://0x100000000", "invalid IPv4 address"},
    {"http://099", "invalid IPv4 address"},
    {"http://example.0x", "invalid IPv4 address"},
    {"http://1..2", "invalid IPv4 address"},
    // Bracketed hosts.
    {"http://[::1", "invalid IPv6 address"},
    {"http://[::1]x/", "invalid IPv6 address"},
    {"http://[]", "invalid IPv6 address"},
    {"http://[1:2:3:4:5:6:7:8:9]", "invalid IPv6 address"},
    {"http://[1::2::3]", "invalid IPv6 address"},
    {"http://[::1.2.3]", "invalid IPv6 address"},
    {"http://[::1.2.3.04]", "invalid IPv6 address"},
    {"http://[example.com]", "invalid IPv6 address"},
    {"sc://[::1", "invalid IPv6 address"},
    // Characters no host may hold, before or after percent-decoding.
    {"http://a b", "invalid domain character"},
    {"http://a%00b", "invalid domain character"},
    {"http://a%20b/", "invalid domain character"},
    {"http://a<b", "invalid domain character"},
    {"http://a|b/", "invalid domain character"},
    {"http://a%25b/", "invalid domain character"},
    {"http://ex\x7f"
     "ample/",
     "invalid domain character"},
    {"sc://a b/", "invalid domain character"},
    {"sc://a^b/", "invalid domain character"},
    {"file://a|b/", "invalid domain character"},
    // Domains that UTS #46 processing refuses.
    {"http://xn--a.\xC3\x9F", "invalid international domain name"},
    {"http://\xE2\x80\x8D.example", "invalid international domain name"},
    {"http://\xD9\x8A"
     "a/",
     "invalid international domain name"},
    {"http://\xEF\xBF\xBD.com", "invalid international domain name"},
    {"http://%80/", "invalid international domain name"},
    {"http://\xFF/", "invalid international domain name"},
    // A dropped format character must not join the halves of a broken sequence around it.
    {"http://\xC3\xE1\xA0\x8E\xA9/", "invalid international domain name"},
};

// ASSERT_FALSE guards result.error() on the next line, which must not be read from a value.
TEST(Check, RefusesWithTheParserMessage) {
  for (const auto& c : REFUSED_CASES) {
    SCOPED_TRACE(c.input);
    const auto result = plv::url::check(c.input);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.message);
  }
}

// Surrounding whitespace is trimmed, and a tab inside the URL is dropped. Non-special schemes such
// as javascript, urn and mailto need no host. An empty port after ':' is allowed. The last '@'
// ends the user info, so "p@ss" stays in the password. Empty labels ("a..b") and a leading hyphen
// are accepted.
constexpr std::string_view ACCEPTED[] = {
    "https://youtrack.example.com",
    "https://youtrack.example.com/",
    "http://localhost:8080/youtrack",
    "  https://example.com/\n",
    "https://exa\tmple.com",
    "ftp://x",
    "mailto:x",
    "javascript:alert(1)",
    "urn:isbn:0451450523",
    // Any scheme passes, so a host and port without one read as a scheme and an opaque path.
    "localhost:8080",
    "sc://",
    "sc:/path",
    "sc://h\xC3\xBF:1/",
    "file:///etc/hosts",
    "file://C|/x",
    "file://localhost/x",
    "http:example.com",
    "http:\\\\example.com",
    "HTTP://EXAMPLE.COM",
    "http://user:p@ss@example.com",
    "http://a:65535",
    "http://a:",
    "http://127.0.0.1:8080",
    "http://0x7f.1",
    "http://[::1]:8080/",
    "http://[::ffff:192.168.0.1]/",
    "https://b\xC3\xBC"
    "cher.de",
    "http://xn--a.com",
    "http://-x.\xC3\x9F",
    "http://a..b",
    "http://a%41.com",
    "http://example.com/a b?c d#e f",
};

TEST(Check, AcceptsAbsoluteUrls) {
  for (const auto input : ACCEPTED) {
    SCOPED_TRACE(input);
    const auto result = plv::url::check(input);
    // Streaming result.error() runs only when the expectation fails, which is when result holds an
    // error.
    EXPECT_TRUE(result.has_value()) << result.error();
  }
}

struct TextCase {
  plv::url::Failure failure;
  std::string_view text;
};

// The last two texts hold non-ASCII: a typographic apostrophe written as its UTF-8 bytes, and a
// fixed size limit in the wording.
constexpr TextCase FAILURE_TEXTS[] = {
    {plv::url::Failure::EmptyHost, "empty host"},
    {plv::url::Failure::InvalidInternationalDomainName, "invalid international domain name"},
    {plv::url::Failure::InvalidPortNumber, "invalid port number"},
    {plv::url::Failure::InvalidIpv4Address, "invalid IPv4 address"},
    {plv::url::Failure::InvalidIpv6Address, "invalid IPv6 address"},
    {plv::url::Failure::InvalidDomainCharacter, "invalid domain character"},
    {plv::url::Failure::RelativeUrlWithoutBase, "relative URL without a base"},
    {plv::url::Failure::RelativeUrlWithCannotBeABaseBase,
     "relative URL with a cannot-be-a-base base"},
    {plv::url::Failure::CannotBeABaseUrlHasNoHost,
     "a cannot-be-a-base URL doesn\xE2\x80\x99t have a host to set"},
    {plv::url::Failure::UrlTooLong, "URLs more than 4 GB are not supported"},
};

TEST(FailureText, NamesEveryKind) {
  for (const auto& c : FAILURE_TEXTS) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(plv::url::failure_text(c.failure), c.text);
  }
}

}  // namespace

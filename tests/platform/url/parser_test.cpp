#include "platform/url/parser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace {

using plv::url::Failure;
using plv::url::parse_absolute;

// The serialized host and effective port tell whether each piece of the authority was read
// the right way, which acceptance alone does not show.
struct PartsCase {
  std::string_view input;
  std::string_view scheme;
  std::optional<std::string_view> host;
  std::optional<std::uint16_t> port;
};

constexpr PartsCase PARTS_CASES[] = {
    {"HTTPS://YouTrack.Example.COM/", "https", "youtrack.example.com", std::nullopt},
    {"http://example.com:80/", "http", "example.com", std::nullopt},
    {"https://example.com:0443", "https", "example.com", std::nullopt},
    {"http://example.com:443", "http", "example.com", 443},
    {"ws://h:80", "ws", "h", std::nullopt},
    {"wss://h:443", "wss", "h", std::nullopt},
    {"ftp://h:21", "ftp", "h", std::nullopt},
    {"sc://h:80", "sc", "h", 80},
    {"http://h:000000000000000000000000008080", "http", "h", 8080},
    {"http://h:0", "http", "h", 0},
    {"http://h:65535", "http", "h", 65535},
    {"http://u:p@h@host:1", "http", "host", 1},
    // IPv4 number forms and the last part filling the remaining bytes.
    {"http://4294967295", "http", "255.255.255.255", std::nullopt},
    {"http://0x7f.1", "http", "127.0.0.1", std::nullopt},
    {"http://0300.0250.0.1.", "http", "192.168.0.1", std::nullopt},
    {"http://1.65535", "http", "1.0.255.255", std::nullopt},
    {"http://0X.0x.0", "http", "0.0.0.0", std::nullopt},
    {"http://%31%32%37.0.0.1", "http", "127.0.0.1", std::nullopt},
    // IPv6 compression, case and the embedded IPv4 form.
    {"http://[0:0:0:0:0:0:0:1]", "http", "[::1]", std::nullopt},
    {"http://[::]", "http", "[::]", std::nullopt},
    {"http://[1:0:0:2:0:0:0:3]", "http", "[1:0:0:2::3]", std::nullopt},
    {"http://[1:0:0:2:0:0:3:4]", "http", "[1::2:0:0:3:4]", std::nullopt},
    {"http://[1:0:2:3:4:5:6:7]", "http", "[1:0:2:3:4:5:6:7]", std::nullopt},
    {"http://[ABCD::0DEF]", "http", "[abcd::def]", std::nullopt},
    {"http://[::ffff:192.168.0.1]", "http", "[::ffff:c0a8:1]", std::nullopt},
    {"http://[1:2:3:4:5:6:1.2.3.4]", "http", "[1:2:3:4:5:6:102:304]", std::nullopt},
    {"sc://[1::]", "sc", "[1::]", std::nullopt},
    // Domains: percent-decoding, IDNA, and all-ASCII labels kept as they are.
    {"http://%41.com", "http", "a.com", std::nullopt},
    {"http://B\xC3\xBC"
     "cher.de",
     "http", "xn--bcher-kva.de", std::nullopt},
    {"http://fa\xC3\x9F.de", "http", "xn--fa-hia.de", std::nullopt},
    {"http://XN--A.com", "http", "xn--a.com", std::nullopt},
    {"http://a.b.c.xn--pokxncvks", "http", "a.b.c.xn--pokxncvks", std::nullopt},
    // Mappings that changed after older ICU tables: capitals now lower-cased, format
    // characters now ignored, a corrected CJK compatibility ideograph.
    {"http://\xE1\x82\xA0.com", "http", "xn--rkj.com", std::nullopt},
    {"http://\xE1\x83\x85.com", "http", "xn--tlj.com", std::nullopt},
    {"http://\xE2\x84\xB2.com", "http", "xn--73g.com", std::nullopt},
    {"http://\xE1\xBA\x9E.com", "http", "xn--zca.com", std::nullopt},
    {"http://\xF0\xAF\xA1\xB4.com", "http", "xn--u2t.com", std::nullopt},
    {"http://a\xE2\x81\xAF"
     "b\xE1\xA0\x8E.com",
     "http", "ab.com", std::nullopt},
    // Opaque hosts keep their text, with controls and non-ASCII bytes percent-encoded.
    {"sc://H%41\x01\xC3\xBF", "sc", "H%41%01%C3%BF", std::nullopt},
    {"sc://", "sc", "", std::nullopt},
    {"sc:/p", "sc", std::nullopt, std::nullopt},
    {"mailto:x@example.com", "mailto", std::nullopt, std::nullopt},
    // File URLs: "localhost" and drive letters leave the host empty.
    {"file://localhost/etc", "file", "", std::nullopt},
    {"file://LOCALHOST/etc", "file", "", std::nullopt},
    {"file://server/share", "file", "server", std::nullopt},
    {"file://C:/x", "file", "", std::nullopt},
    {"file:etc", "file", "", std::nullopt},
    {"FILE:\\\\h\\x", "file", "h", std::nullopt},
};

TEST(ParseAbsolute, ReadsTheAuthority) {
  for (const auto& c : PARTS_CASES) {
    SCOPED_TRACE(c.input);
    const auto parts = parse_absolute(c.input);
    ASSERT_TRUE(parts.has_value()) << static_cast<int>(parts.error());
    EXPECT_EQ(parts->scheme, c.scheme);
    EXPECT_EQ(parts->host, c.host);
    EXPECT_EQ(parts->port, c.port);
  }
}

struct TailCase {
  std::string_view input;
  bool has_query;
  bool has_fragment;
};

constexpr TailCase TAIL_CASES[] = {
    {"http://h", false, false},          {"http://h/a/b", false, false},
    {"http://h?", true, false},          {"http://h/?x=1", true, false},
    {"http://h:8080#", false, true},     {"http://h/#frag", false, true},
    {"http://h/?x#y", true, true},       {"http://h/#x?y", false, true},
    {"http://h/%3F%23", false, false},   {"http://u:p%3F@h/", false, false},
    {"http://h/\t?\n#", true, true},     {"http://h/ ?", true, false},
    {"mailto:x?subject=y", true, false}, {"sc:/p#f", false, true},
    {"file:///etc?q", true, false},      {"file://server?q", true, false},
};

// Both are told apart from their absence even when empty: a base URL's request paths are
// appended to it, and would land in either.
TEST(ParseAbsolute, SaysWhetherAQueryOrFragmentFollows) {
  for (const auto& c : TAIL_CASES) {
    SCOPED_TRACE(c.input);
    const auto parts = parse_absolute(c.input);
    ASSERT_TRUE(parts.has_value()) << static_cast<int>(parts.error());
    EXPECT_EQ(parts->has_query, c.has_query);
    EXPECT_EQ(parts->has_fragment, c.has_fragment);
  }
}

TEST(ParseAbsolute, LongInputsStayBounded) {
  // Long runs of the bytes that make the parser step back or accumulate numbers.
  const std::string many_slashes = "http:" + std::string(100000, '/') + "h";
  const auto slashes = parse_absolute(many_slashes);
  ASSERT_TRUE(slashes.has_value());
  EXPECT_EQ(slashes->host, "h");

  const std::string many_ats = "http://" + std::string(100000, '@') + "h/";
  const auto ats = parse_absolute(many_ats);
  ASSERT_TRUE(ats.has_value());
  EXPECT_EQ(ats->host, "h");

  const std::string long_number = "http://1" + std::string(100000, '0');
  EXPECT_EQ(parse_absolute(long_number), std::unexpected(Failure::InvalidIpv4Address));

  const std::string long_port = "http://h:" + std::string(100000, '9');
  EXPECT_EQ(parse_absolute(long_port), std::unexpected(Failure::InvalidPortNumber));

  const std::string long_domain = "http://" + std::string(100000, 'a') + ".\xC3\xA9/";
  EXPECT_TRUE(parse_absolute(long_domain).has_value());
}

}  // namespace

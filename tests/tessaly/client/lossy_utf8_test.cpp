#include "tessaly/src/client/lossy_utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tessaly::client {
namespace {

// Each maximal subpart of an ill-formed sequence becomes one U+FFFD: a lead byte with the
// continuation bytes that fit it so far, or any single byte that cannot begin a sequence.
TEST(DecodeLossyUtf8, ReplacesEachMaximalInvalidSubpart) {
  struct LossyCase {
    std::string_view bytes;
    std::string_view text;
  };
  constexpr LossyCase CASES[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a\uFFFDb"},
      {"\x80\xBF", "\uFFFD\uFFFD"},  // lone continuation bytes
      {"\xC0\xAF", "\uFFFD\uFFFD"},  // overlong lead
      {"\xE2\x82"
       "A",
       "\uFFFD"
       "A"},                                             // cut, then a new character
      {"\xE2\x82", "\uFFFD"},                            // cut by the end
      {"\xF0\x9F\x98", "\uFFFD"},                        // cut by the end
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},            // overlong three-byte form
      {"\xF0\x9F\xC3\xA9", "\uFFFD\xC3\xA9"},            // broken by a new lead byte
      {"\xE2\x82\xE2\x82\xAC", "\uFFFD\xE2\x82\xAC"},
      {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
  };
  for (const LossyCase& c : CASES) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decode_lossy_utf8(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace tessaly::client

#include "platform/text/white_space.h"

#include <gtest/gtest.h>

#include <string_view>

namespace plv::text {
namespace {

struct TrimCase {
  std::string_view text;
  std::string_view trimmed;
};

constexpr TrimCase TRIM_CASES[] = {
    {"", ""},
    {"abc", "abc"},
    {"  abc  ", "abc"},
    {"a b", "a b"},
    {" \t\n\v\f\r a \t\n\v\f\r ", "a"},
    {"\xC2\x85"
     "a"
     "\xC2\x85",
     "a"},  // next line
    {"\xC2\xA0"
     "a"
     "\xE3\x80\x80",
     "a"},  // no-break space, ideographic space
    {"\xE2\x80\xA8"
     "a"
     "\xE2\x80\xA9",
     "a"},  // line and paragraph separators
    {"\xE2\x80\x83"
     "a\xE2\x80\xAF",
     "a"},  // em space, narrow no-break space
    {"\xE2\x80\x8B"
     "a",
     "\xE2\x80\x8B"
     "a"},  // zero-width space is not White_Space
    {"\xEF\xBB\xBF"
     "a",
     "\xEF\xBB\xBF"
     "a"},  // nor is the byte order mark
    {" caf\xC3\xA9 ", "caf\xC3\xA9"},
    {" \xFF ", "\xFF"},  // a broken byte stops trimming
    {"\xC2 ", "\xC2"},
    {"   ", ""},
    {"\xE3\x80\x80\t\xC2\xA0", ""},
};

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEnds) {
  for (const auto& c : TRIM_CASES) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    const std::string_view trimmed = trim_white_space(c.text);
    EXPECT_EQ(trimmed, c.trimmed);
    // A view into the input, never a copy.
    if (!trimmed.empty()) {
      EXPECT_GE(trimmed.data(), c.text.data());
      EXPECT_LE(trimmed.data() + trimmed.size(), c.text.data() + c.text.size());
    }
    EXPECT_EQ(is_blank(c.text), c.trimmed.empty());
  }
}

}  // namespace
}  // namespace plv::text

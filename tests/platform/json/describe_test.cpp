/*
 * Checks the readable forms the describe header produces. quoted_form wraps text in quotes and
 * escapes what would not print plainly. describe and describe_string name a value's kind and then
 * show its contents. Each table is walked in a loop, and SCOPED_TRACE tags any failure with the
 * row's expected text so the failing row is named.
 */
#include "platform/json/describe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

namespace plv::json {
namespace {

using namespace std::literals;

// One row of the quoting table: the input bytes and the exact quoted text expected, escapes
// included.
struct QuotedCase {
  std::string_view text;
  std::string_view quoted;
};

constexpr QuotedCase QUOTED_CASES[] = {
    {"", R"("")"},
    {"5", R"("5")"},
    {"say \"hi\" \\ back", R"("say \"hi\" \\ back")"},
    {"\t\n\r\0"sv, R"("\t\n\r\0")"},
    {"\x01\x1B\x7F", R"("\u{1}\u{1b}\u{7f}")"},
    {"\b\f", R"("\u{8}\u{c}")"},
    {"it's", R"("it's")"},
    {"a b", R"("a b")"},
    {"caf\xC3\xA9", "\"caf\xC3\xA9\""},  // é, precomposed
    {"e\xCC\x81", R"("e\u{301}")"},      // combining acute accent
    {"a\xE2\x80\x8D"
     "b",
     R"("a\u{200d}b")"},                                           // zero-width joiner
    {"\xC2\xA0", R"("\u{a0}")"},                                   // no-break space
    {"\xE3\x80\x80", R"("\u{3000}")"},                             // ideographic space
    {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u{2028}\u{2029}")"},         // line, paragraph separators
    {"\xC2\xAD", R"("\u{ad}")"},                                   // soft hyphen
    {"\xEF\xBB\xBF", R"("\u{feff}")"},                             // byte order mark
    {"\xEE\x80\x80", R"("\u{e000}")"},                             // private use
    {"\xF3\xB0\x80\x80", R"("\u{f0000}")"},                        // supplementary private use
    {"\xCD\xB8", R"("\u{378}")"},                                  // unassigned
    {"\xEF\xBF\xBF", R"("\u{ffff}")"},                             // noncharacter
    {"\xF4\x8F\xBF\xBF", R"("\u{10ffff}")"},                       // last code point
    {"\xE2\x80\x8C", R"("\u{200c}")"},                             // zero-width non-joiner
    {"\xEF\xB8\x8F", R"("\u{fe0f}")"},                             // variation selector
    {"\xE6\x97\xA5\xE6\x9C\xAC", "\"\xE6\x97\xA5\xE6\x9C\xAC\""},  // CJK prints
    {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},                  // emoji prints
    {"\xE2\x82\xAC", "\"\xE2\x82\xAC\""},                          // euro sign prints
    {"\xCE\xA9", "\"\xCE\xA9\""},                                  // Greek capital omega
    {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},                // not UTF-8: U+FFFD
};

TEST(QuotedForm, EscapesWhatDoesNotPrint) {
  for (const auto& c : QUOTED_CASES) {
    // Names the failing row by its expected form, since one test covers every row.
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(quoted_form(c.text), c.quoted);
  }
}

TEST(Describe, Values) {
  struct DescribeCase {
    Value value;
    std::string_view description;
  };
  const DescribeCase cases[] = {
      {Value(), "null"},
      {Value(true), "boolean `true`"},
      {Value(false), "boolean `false`"},
      {Value(5), "integer `5`"},
      {Value(-1), "integer `-1`"},
      {Value(std::numeric_limits<std::int64_t>::min()), "integer `-9223372036854775808`"},
      {Value(std::numeric_limits<std::uint64_t>::max()), "integer `18446744073709551615`"},
      {Value(4294967296.0), "floating point `4294967296.0`"},
      {Value(1.0), "floating point `1.0`"},
      {Value(-0.0), "floating point `-0.0`"},
      {Value(1.5), "floating point `1.5`"},
      {Value("5"), "string \"5\""},
      {Value("line\nbreak"), R"(string "line\nbreak")"},
      {Value(Array{1}), "sequence"},
      {Value(Array{}), "sequence"},
      {Value(Object{}), "map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(describe(c.value), c.description);
  }
}

// describe also takes a bare Number. Its kind picks which of the three value fields is read, so
// each designated initializer sets only the field that matters.
TEST(Describe, Numbers) {
  EXPECT_EQ(describe(Number{.kind = Kind::Unsigned, .unsigned_value = 4294967296}),
            "integer `4294967296`");
  EXPECT_EQ(describe(Number{.kind = Kind::Negative, .negative_value = -7}), "integer `-7`");
  EXPECT_EQ(describe(Number{.kind = Kind::Float, .float_value = 100.0}), "floating point `100.0`");
  EXPECT_EQ(describe_string("a\"b"), R"(string "a\"b")");
}

}  // namespace
}  // namespace plv::json

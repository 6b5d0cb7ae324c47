// Every syntax message of the reader with its exact position, read three ways: into a tree,
// through the cursor calls a typed reader makes, and skipped. The three must agree.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/json/reader.h"
#include "tests/platform/json/walk.h"

namespace plv::json {
namespace {

using namespace std::literals;

// Positions are 1-based lines and byte counts within the line, so a column is the number of bytes
// consumed on that line.
struct SyntaxCase {
  std::string_view text;
  std::string_view message;
  std::size_t line;
  std::size_t column;
};

// Every row compares the message as an exact string, so any change to the reader's wording must be
// made here too.
constexpr std::string_view EOF_VALUE = "EOF while parsing a value";
constexpr std::string_view EOF_LIST = "EOF while parsing a list";
constexpr std::string_view EOF_OBJECT = "EOF while parsing an object";
constexpr std::string_view EOF_STRING = "EOF while parsing a string";
constexpr std::string_view CONTROL =
    "control character (\\u0000-\\u001F) found while parsing a string";
constexpr std::string_view INVALID_UTF8 = "invalid unicode code point";
constexpr std::string_view LONE_SURROGATE = "lone leading surrogate in hex escape";
constexpr std::string_view END_OF_HEX = "unexpected end of hex escape";

constexpr SyntaxCase SYNTAX_CASES[] = {
    // Where a value must begin.
    {"", EOF_VALUE, 1, 0},
    {"  ", EOF_VALUE, 1, 2},
    {"\n\r\n\t", EOF_VALUE, 3, 1},
    {"x", "expected value", 1, 1},
    {"  }", "expected value", 1, 3},
    {"\n  @", "expected value", 2, 3},
    {"+1", "expected value", 1, 1},
    {".5", "expected value", 1, 1},
    {"\f1", "expected value", 1, 1},
    {"\xC2\xA0"
     "1",
     "expected value", 1, 1},
    {"'a'", "expected value", 1, 1},
    // Literals: each byte after the first is consumed before it is compared.
    {"nul", EOF_VALUE, 1, 3},
    {"nulx", "expected ident", 1, 4},
    {"nil", "expected ident", 1, 2},
    {"tru", EOF_VALUE, 1, 3},
    {"trUe", "expected ident", 1, 3},
    {"fals", EOF_VALUE, 1, 4},
    {"False", "expected value", 1, 1},
    {"[tru]", "expected ident", 1, 5},
    {"nullx", "trailing characters", 1, 5},
    {"{\n  \"a\": tru\n}", "expected ident", 3, 0},
    // Numbers.
    {"-", EOF_VALUE, 1, 1},
    {"-x", "invalid number", 1, 2},
    {"- 1", "invalid number", 1, 2},
    {"--1", "invalid number", 1, 2},
    {"01", "invalid number", 1, 2},
    {"-01", "invalid number", 1, 3},
    {"[00]", "invalid number", 1, 3},
    {"1.", EOF_VALUE, 1, 2},
    {"1.x", "invalid number", 1, 3},
    {"1.e5", "invalid number", 1, 3},
    {"[1.]", "invalid number", 1, 4},
    {"1e", EOF_VALUE, 1, 2},
    {"1e+", EOF_VALUE, 1, 3},
    {"1ex", "invalid number", 1, 3},
    {"1e+x", "invalid number", 1, 4},
    {"1E-]", "invalid number", 1, 4},
    {"1e400", "number out of range", 1, 5},
    {"-1e400", "number out of range", 1, 6},
    {"[0, 1.7976931348623159e308]", "number out of range", 1, 26},
    {"1x", "trailing characters", 1, 2},
    {"[1x]", "expected `,` or `]`", 1, 3},
    {"0x10", "trailing characters", 1, 2},
    {"1 2", "trailing characters", 1, 3},
    // Strings.
    {"\"abc", EOF_STRING, 1, 4},
    {"\"abcdefghijklmnopqrstuvwxyz", EOF_STRING, 1, 27},
    {"\"a\\", EOF_STRING, 1, 3},
    {"\"\\x\"", "invalid escape", 1, 3},
    {"\"\\U0041\"", "invalid escape", 1, 3},
    {"\"\\'\"", "invalid escape", 1, 3},
    {"\"\\u12", EOF_STRING, 1, 5},
    {"\"\\u12g4\"", "invalid escape", 1, 6},
    {"\"\\u 123\"", "invalid escape", 1, 4},
    {"\"\\ud800\"", END_OF_HEX, 1, 8},
    {"\"\\ud800x\"", END_OF_HEX, 1, 8},
    {"\"\\ud800\\n\"", END_OF_HEX, 1, 9},
    {"\"\\ud800", EOF_STRING, 1, 7},
    {"\"\\ud800\\", EOF_STRING, 1, 8},
    {"\"\\ud800\\u0041\"", LONE_SURROGATE, 1, 13},
    {"\"\\ud800\\ud800\"", LONE_SURROGATE, 1, 13},
    {"\"\\udc00\"", LONE_SURROGATE, 1, 7},
    {"\"\\uDFFF\"", LONE_SURROGATE, 1, 7},
    {"\"ab\\ud83d\\ude0\"", "invalid escape", 1, 15},
    {"\"a\tb\"", CONTROL, 1, 3},
    {"\"a\nb\"", CONTROL, 2, 0},
    {"\"\x01\"", CONTROL, 1, 2},
    {"\"\x1F\"", CONTROL, 1, 2},
    {"\"\0\""sv, CONTROL, 1, 2},
    {"\"0123456789\x7F\x1F\"", CONTROL, 1, 13},
    // Bytes that are not UTF-8: the position counts the byte that shows it.
    {"\"\x80\"", INVALID_UTF8, 1, 2},
    {"\"abc\xBF\"", INVALID_UTF8, 1, 5},
    {"\"\xC0\x80\"", INVALID_UTF8, 1, 2},
    {"\"\xC1\xBF\"", INVALID_UTF8, 1, 2},
    {"\"\xE0\x80\x80\"", INVALID_UTF8, 1, 3},
    {"\"\xE0\x9F\xBF\"", INVALID_UTF8, 1, 3},
    {"\"\xED\xA0\x80\"", INVALID_UTF8, 1, 3},
    {"\"\xF0\x8F\xBF\xBF\"", INVALID_UTF8, 1, 3},
    {"\"\xF4\x90\x80\x80\"", INVALID_UTF8, 1, 3},
    {"\"\xF5\x80\x80\x80\"", INVALID_UTF8, 1, 2},
    {"\"\xFF\"", INVALID_UTF8, 1, 2},
    {"\"\xC3(\"", INVALID_UTF8, 1, 3},
    {"\"\xE2\x82\"", INVALID_UTF8, 1, 4},
    {"\"\xF0\x9F\x98\"", INVALID_UTF8, 1, 5},
    {"\"\xF0\x9F\x98"
     "a\"",
     INVALID_UTF8, 1, 5},
    {"\"0123456789abcdef\xE9t\xE9\"", INVALID_UTF8, 1, 19},
    {"\"\xE2\x82", EOF_STRING, 1, 3},
    {"{\"k\xFF\": 1}", INVALID_UTF8, 1, 4},
    // Arrays.
    {"[", EOF_LIST, 1, 1},
    {"[1", EOF_LIST, 1, 2},
    {"[1 ", EOF_LIST, 1, 3},
    {"[1,", EOF_VALUE, 1, 3},
    {"[1, ", EOF_VALUE, 1, 4},
    {"[1,]", "trailing comma", 1, 4},
    {"[\n  1,\n  2,\n]", "trailing comma", 4, 1},
    {"[1 2]", "expected `,` or `]`", 1, 4},
    {"[1}", "expected `,` or `]`", 1, 3},
    {"[,1]", "expected value", 1, 2},
    {"[1,,2]", "expected value", 1, 4},
    {"[]]", "trailing characters", 1, 3},
    {"[] x", "trailing characters", 1, 4},
    {"[]\n\n  x", "trailing characters", 3, 3},
    // Objects.
    {"{", EOF_OBJECT, 1, 1},
    {"{ ", EOF_OBJECT, 1, 2},
    {"{1:2}", "key must be a string", 1, 2},
    {"{,}", "key must be a string", 1, 2},
    {"{null:1}", "key must be a string", 1, 2},
    {"{\"a\"", EOF_OBJECT, 1, 4},
    {"{\"a\" ", EOF_OBJECT, 1, 5},
    {"{\"a\" 1}", "expected `:`", 1, 6},
    {"{\"a\"=1}", "expected `:`", 1, 5},
    {"{\"a\":", EOF_VALUE, 1, 5},
    {"{\"a\":}", "expected value", 1, 6},
    {"{\"a\":1", EOF_OBJECT, 1, 6},
    {"{\"a\":1,}", "trailing comma", 1, 8},
    {"{\"a\":1, }", "trailing comma", 1, 9},
    {"{\"a\":1,", EOF_VALUE, 1, 7},
    {"{\"a\":1 \"b\":2}", "expected `,` or `}`", 1, 8},
    {"{\"a\":1]", "expected `,` or `}`", 1, 7},
    {"{\"a\":1,2}", "key must be a string", 1, 8},
    {"{\"a\":1}}", "trailing characters", 1, 8},
    {"{\"a\":[1,{\"b\":\n\"c\"]}", "expected `,` or `}`", 2, 4},
};

// ASSERT_TRUE returns from this helper only, which keeps the dereference below from touching an
// empty position. The calling loop still goes on to its next row.
void expect_error(const ReadError& error, const SyntaxCase& c) {
  EXPECT_EQ(error.message, c.message);
  ASSERT_TRUE(error.position.has_value());
  EXPECT_EQ(*error.position, (Position{c.line, c.column}))
      << "got line " << error.position->line << " column " << error.position->column;
}

// The whole text is read into a tree.
TEST(ReaderSyntax, EveryMessageWithItsPosition) {
  for (const auto& c : SYNTAX_CASES) {
    // The text goes through std::string so that embedded NULs keep their place, and PrintToString
    // shows control bytes escaped in the trace.
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    auto tree = parse(c.text);
    ASSERT_FALSE(tree.has_value());
    expect_error(tree.error(), c);
  }
}

// walk_text drives the cursor calls one at a time, the way a typed reader would. It must fail with
// the same message at the same byte.
TEST(ReaderSyntax, CursorWalkReportsTheSameErrors) {
  for (const auto& c : SYNTAX_CASES) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    auto walked = test_support::walk_text(c.text);
    ASSERT_FALSE(walked.has_value());
    expect_error(walked.error(), c);
  }
}

// The skipping path must match too, for every row except range errors.
TEST(ReaderSyntax, SkippingReportsTheSameErrors) {
  for (const auto& c : SYNTAX_CASES) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    if (c.message == std::string_view("number out of range")) continue;  // skips take any size
    auto skipped = test_support::skip_text(c.text);
    ASSERT_FALSE(skipped.has_value());
    expect_error(skipped.error(), c);
  }
}

// A skipped value only has to be well-formed JSON: a number too large for a double fails when
// it is read, but an unknown member holding one is passed over.
TEST(ReaderSyntax, SkippingTakesNumbersTooLargeForADouble) {
  // 309 nines is a value near 1e309, beyond the largest finite double (about 1.8e308), and far
  // beyond uint64.
  std::string above_max(309, '9');
  // "17976931348623159e292" is the same out-of-range value as the syntax row, written without a
  // point. 0.5e309 is 5e308, also too large. -1e-400 underflows, which skipping must also accept.
  const std::string texts[] = {above_max, "-" + above_max, "1e400", "[1e308, -1e-400, 0.5e309]",
                               "17976931348623159e292"};
  for (const auto& text : texts) {
    // Only the first 24 bytes go into the trace, so the 309-digit text stays readable.
    SCOPED_TRACE(text.substr(0, 24));
    EXPECT_TRUE(test_support::skip_text(text).has_value());
  }
  // Parsing the same text fails at column 309, its last digit.
  auto huge = parse(above_max);
  ASSERT_FALSE(huge.has_value());
  EXPECT_EQ(huge.error().to_string(), "number out of range at line 1 column 309");
}

TEST(ReaderSyntax, ErrorTextCarriesThePosition) {
  auto tree = parse("[] x");
  ASSERT_FALSE(tree.has_value());
  // to_string appends " at line L column C" only when a position is present.
  EXPECT_EQ(tree.error().to_string(), "trailing characters at line 1 column 4");
  EXPECT_EQ((ReadError{"missing field `id`", std::nullopt}).to_string(), "missing field `id`");
}

// Builds depth copies of open, then inner, then depth copies of close. For example, nested(2, "[",
// "", "]") is "[[]]".
std::string nested(std::size_t depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

// 127 levels must pass both parse and the cursor walk. The third text has 63 array-object pairs
// (126 levels), and its inner "[]" makes 127.
TEST(ReaderDepth, ReadsTheDeepestAllowedNesting) {
  for (const auto& text : {nested(127, "[", "", "]"), nested(127, "{\"a\":", "1", "}"),
                           nested(63, "[{\"k\":", "[]", "}]")}) {
    SCOPED_TRACE(text.substr(0, 12));
    EXPECT_TRUE(parse(text).has_value());
    EXPECT_TRUE(test_support::walk_text(text).has_value());
  }
}

// The error falls on the opening byte of level 128. Single "[" openers put it at column 128. Each
// "{\"a\":" is 5 bytes, so 127 of them end at 635 and the next brace sits at 5*127+1. "[ " is 2
// bytes per level, giving 2*127+1. In the last case, one "[" and 126 objects take 1+5*126 bytes,
// so the 127th object's brace, level 128, is at column 632.
TEST(ReaderDepth, FailsAtTheInnermostOpeningOfLevel128) {
  struct DepthCase {
    std::string text;
    std::size_t column;
  };
  const DepthCase cases[] = {
      {nested(128, "[", "", "]"), 128},
      {nested(128, "{\"a\":", "1", "}"), 5 * 127 + 1},
      {nested(500, "[ ", "", "]"), 2 * 127 + 1},
      {nested(1, "[", nested(127, "{\"a\":", "{}", "}"), "]"), 1 + 5 * 126 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12));
    // Only parse and the walk enforce the limit, so skipping is left out here.
    for (auto result : {parse(c.text), test_support::walk_text(c.text)}) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message, "recursion limit exceeded");
      EXPECT_EQ(result.error().position, (Position{1, c.column}));
    }
  }
}

// Skipping keeps no nesting limit, so 100000 levels pass.
TEST(ReaderDepth, SkippingHasNoNestingLimit) {
  EXPECT_TRUE(test_support::skip_text(nested(100000, "[", "", "]")).has_value());
  EXPECT_TRUE(test_support::skip_text(nested(100000, "{\"a\":[", "null", "]}")).has_value());

  // With no closers, the EOF falls after 100000 consumed bytes.
  auto unclosed = test_support::skip_text(nested(100000, "[", "", ""));
  ASSERT_FALSE(unclosed.has_value());
  EXPECT_EQ(unclosed.error().to_string(), "EOF while parsing a list at line 1 column 100000");
}

}  // namespace
}  // namespace plv::json

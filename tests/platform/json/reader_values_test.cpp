// What the reader makes of well-formed texts: number classes, decoded strings, objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/json/reader.h"
#include "platform/json/writer.h"
#include "tests/platform/json/walk.h"

namespace plv::json {
namespace {

using namespace std::literals;

// Records a failure without stopping and returns null, so the calling test can go on. ASSERT
// cannot be used here because this function returns a value.
Value parsed(std::string_view text) {
  auto value = parse(text);
  EXPECT_TRUE(value.has_value()) << text << ": " << value.error().to_string();
  return value ? std::move(*value) : Value();
}

// Only the field that matches kind is compared, and the others default to zero.
struct NumberCase {
  std::string_view text;
  Kind kind;
  std::uint64_t unsigned_value = 0;
  std::int64_t negative_value = 0;
  double float_value = 0.0;
};

constexpr auto I64_MIN = std::numeric_limits<std::int64_t>::min();
constexpr auto U64_MAX = std::numeric_limits<std::uint64_t>::max();

// A non-negative integer that fits uint64 is Unsigned, and a negative integer that fits int64 is
// Negative. A point, an exponent, "-0" or an integer out of range gives Float, so -0 keeps its
// sign. Tiny values underflow to a signed zero rather than failing: 2e-324 is below half of
// 4.9e-324, the smallest subnormal.
constexpr NumberCase NUMBER_CASES[] = {
    {"0", Kind::Unsigned, 0},
    {"7", Kind::Unsigned, 7},
    {"4294967296", Kind::Unsigned, 4294967296},
    {"18446744073709551615", Kind::Unsigned, U64_MAX},
    {"18446744073709551616", Kind::Float, 0, 0, 18446744073709551616.0},
    {"100000000000000000000000000000", Kind::Float, 0, 0, 1e29},
    {"-1", Kind::Negative, 0, -1},
    {"-9223372036854775808", Kind::Negative, 0, I64_MIN},
    {"-9223372036854775809", Kind::Float, 0, 0, -9223372036854775808.0},
    {"-18446744073709551616", Kind::Float, 0, 0, -18446744073709551616.0},
    {"-0", Kind::Float, 0, 0, -0.0},
    {"-0.0", Kind::Float, 0, 0, -0.0},
    {"0.0", Kind::Float, 0, 0, 0.0},
    {"1.0", Kind::Float, 0, 0, 1.0},
    {"1e2", Kind::Float, 0, 0, 100.0},
    {"1E+2", Kind::Float, 0, 0, 100.0},
    {"0e0", Kind::Float, 0, 0, 0.0},
    {"25e-1", Kind::Float, 0, 0, 2.5},
    {"0.1", Kind::Float, 0, 0, 0.1},
    {"-12.5e-3", Kind::Float, 0, 0, -0.0125},
    {"1.7976931348623157e308", Kind::Float, 0, 0, 1.7976931348623157e308},
    {"4.9e-324", Kind::Float, 0, 0, 4.9e-324},
    {"2e-324", Kind::Float, 0, 0, 0.0},
    {"1e-400", Kind::Float, 0, 0, 0.0},
    {"-1e-400", Kind::Float, 0, 0, -0.0},
    {"0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
     Kind::Float, 0, 0, 0.0},
    // Halfway cases need the digits after the 17th to round correctly.
    {"9007199254740993", Kind::Unsigned, 9007199254740993},
    {"9007199254740993.0", Kind::Float, 0, 0, 9007199254740992.0},
    {"9007199254740993.00000000001", Kind::Float, 0, 0, 9007199254740994.0},
};

TEST(ReaderNumbers, ClassesAndValues) {
  for (const auto& c : NUMBER_CASES) {
    SCOPED_TRACE(c.text);
    Reader reader(c.text);
    // read_number reads a single value through the cursor. finish must then succeed, which shows
    // the number took the whole text.
    auto number = reader.read_number();
    ASSERT_TRUE(number.has_value()) << number.error().to_string();
    EXPECT_TRUE(reader.finish().has_value());
    ASSERT_EQ(number->kind, c.kind);
    switch (c.kind) {
      case Kind::Unsigned: EXPECT_EQ(number->unsigned_value, c.unsigned_value); break;
      case Kind::Negative: EXPECT_EQ(number->negative_value, c.negative_value); break;
      // Float rows also compare signbit, because EXPECT_EQ treats -0.0 and 0.0 as equal.
      default:
        EXPECT_EQ(number->float_value, c.float_value);
        EXPECT_EQ(std::signbit(number->float_value), std::signbit(c.float_value));
    }

    // The tree keeps the same class and value.
    const Value value = parsed(c.text);
    EXPECT_EQ(value.kind(), c.kind);
  }
}

TEST(ReaderNumbers, EndWhereTheGrammarEnds) {
  // Each number stops at the comma, bracket or brace that ends the grammar, not at some wider
  // scan. -1e0 and -1.0 are both Float and compare equal.
  EXPECT_EQ(parsed("[1,-2,3.5e1,0]"), Value(Array{1, -2, 35.0, 0}));
  EXPECT_EQ(parsed("{\"a\":0,\"b\":-1e0}"), parsed("{\"a\":0,\"b\":-1.0}"));
}

struct StringCase {
  std::string_view text;
  std::string_view decoded;
};

constexpr StringCase STRING_CASES[] = {
    {R"("")", ""},
    {R"("plain text")", "plain text"},
    {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
    {R"("\u0041\u00e9\u00E9\u20ac")", "A\xC3\xA9\xC3\xA9\xE2\x82\xAC"},
    {R"("\u0000")", "\0"sv},
    {R"("a\u0000b")", "a\0b"sv},
    {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
    {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
    {R"("\udbff\udfff")", "\xF4\x8F\xBF\xBF"},
    {R"("\ud800\udc00")", "\xF0\x90\x80\x80"},
    {"\"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF\"",
     "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF"},
    {"\"\x7F/'\"", "\x7F/'"},
    {R"("0123456789abcdef\n0123456789abcdef\u0041")", "0123456789abcdef\n0123456789abcdefA"},
};

TEST(ReaderStrings, EscapesAndUtf8AreDecoded) {
  for (const auto& c : STRING_CASES) {
    SCOPED_TRACE(c.text);
    Reader reader(c.text);
    // Each string is read three ways: decoded by read_string, checked by finish for nothing left
    // over, and passed over by skip_text.
    auto text = reader.read_string();
    ASSERT_TRUE(text.has_value()) << text.error().to_string();
    EXPECT_EQ(*text, c.decoded);
    EXPECT_TRUE(reader.finish().has_value());
    EXPECT_TRUE(test_support::skip_text(c.text).has_value());
  }
}

// The scan looks at 16 (or 8) bytes at a time; put every kind of special byte at every offset of a
// long string so that each lane and the tail loop are exercised.
TEST(ReaderStrings, SpecialBytesAtEveryOffset) {
  const std::string_view specials[] = {"\\n", "\\\"", "\xC3\xA9", "\xE2\x82\xAC"};
  const std::string_view decoded[] = {"\n", "\"", "\xC3\xA9", "\xE2\x82\xAC"};
  for (std::size_t k = 0; k < std::size(specials); ++k) {
    // Offsets 0 to 23 move the special byte across the first 16-byte block and into the second.
    // The 17 trailing 'b's keep the string running past another full block.
    for (std::size_t offset = 0; offset < 24; ++offset) {
      SCOPED_TRACE(offset);
      const std::string before(offset, 'a');
      const std::string after(17, 'b');
      const std::string text = "\"" + before + std::string(specials[k]) + after + "\"";
      EXPECT_EQ(parsed(text), Value(before + std::string(decoded[k]) + after));
    }
  }
  // The control byte follows the opening quote and offset 'a's, so it sits at column offset+2.
  for (std::size_t offset = 0; offset < 24; ++offset) {
    SCOPED_TRACE(offset);
    std::string text(offset + 1, 'a');
    text.front() = '"';
    text +=
        "\x01"
        "bbbbbbbbbbbbbbbbb\"";
    auto result = parse(text);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().position, (Position{1, offset + 2}));
  }
}

TEST(ReaderObjects, RepeatedKeyKeepsFirstPlaceAndTakesLastValue) {
  // The tree merges repeated keys: each key stays where it first appeared but holds its last
  // value. So "b" stays second even though its last value, null, came after "c".
  const Value value = parsed(R"({"a":1,"b":2,"a":{"x":3},"c":4,"b":null})");
  EXPECT_EQ(to_compact(value), R"({"a":{"x":3},"b":null,"c":4})");
  // The cursor leaves merging to the caller: a typed reader sees every member.
  Reader reader(R"({"a":1,"a":2})");
  ASSERT_TRUE(reader.begin_object().has_value());
  std::vector<std::string> keys;
  for (;;) {
    auto key = reader.next_key();
    ASSERT_TRUE(key.has_value());
    // An empty optional key means the object has closed.
    if (!*key) break;
    keys.push_back(**key);
    // The member's value must be passed over before the next key can be read.
    ASSERT_TRUE(reader.skip_value().has_value());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "a"}));
}

TEST(ReaderObjects, LargeObjectsMergeRepeatedKeysToo) {
  std::string text = "{";
  // 300 distinct keys, then three repeats at the end, so the merged size stays 300.
  for (int i = 0; i < 300; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += R"("k5":"five","k250":"late","k0":true})";
  const Value value = parsed(text);
  const Object& object = value.as_object();
  ASSERT_EQ(object.size(), 300u);
  // The repeated keys k0, k5 and k250 keep their first positions but take their late values, while
  // k299 keeps its own value.
  EXPECT_EQ(object.begin()->first, "k0");
  EXPECT_EQ(object.begin()->second, Value(true));
  EXPECT_EQ((object.begin() + 5)->second, Value("five"));
  EXPECT_EQ((object.begin() + 250)->second, Value("late"));
  EXPECT_EQ((object.begin() + 299)->second, Value(299));
}

TEST(ReaderObjects, KeysAreComparedAfterDecoding) {
  EXPECT_EQ(to_compact(parsed(R"({"a":1,"\u0061":2})")), R"({"a":2})");
  EXPECT_EQ(to_compact(parsed(R"({"A":1,"a":2})")), R"({"A":1,"a":2})");
}

TEST(ReaderWhiteSpace, OnlyTheFourJsonBytes) {
  EXPECT_EQ(parsed(" \t\r\n[ 1 ,\n\t2 ] \r\n"), Value(Array{1, 2}));
  EXPECT_EQ(parsed(" {\n  \"a\" :\n  [ ]\n}\n"), parsed("{\"a\":[]}"));
  // Vertical tab is not one of the four whitespace bytes, so the parse fails.
  EXPECT_FALSE(parse("[1,\v2]").has_value());
}

TEST(ReaderWhole, ReadsWhatTheWriterWrote) {
  const std::string text = R"({"issues":[{"idReadable":"P-1","summary":"caf\u00e9 \"quoted\"",)"
                           R"("customFields":[{"name":"State","value":{"name":"Open"}},)"
                           R"({"name":"Due","value":null},{"name":"Est","value":[1.5,-2,3e40]}]}],)"
                           R"("total":18446744073709551615,"ok":true})";
  const Value value = parsed(text);
  // What the writer wrote, compact or pretty, must parse back to an equal tree, including uint64
  // max and 3e40.
  EXPECT_EQ(parsed(to_compact(value)), value);
  EXPECT_EQ(parsed(to_pretty(value)), value);
  auto walked = test_support::walk_text(text);
  ASSERT_TRUE(walked.has_value());
  // The cursor walk must build the same tree as parse.
  EXPECT_EQ(*walked, value);
}

}  // namespace
}  // namespace plv::json

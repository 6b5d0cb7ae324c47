/*
 * Tests the JSON writer. It covers whole trees written pretty or compact, string and key escaping,
 * integer and float forms, and streamed calls that must match to_pretty of the same tree. It also
 * covers appending to an existing buffer, the size limit, and the InsideString placement, which
 * writes the escaped form of the document. EscapedText is checked to round-trip with
 * append_quoted_json. Death tests show that calls out of order, such as a value with no key inside
 * an object, end the process with a message.
 */
#include "platform/json/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/escaped_text.h"
#include "tests/platform/json/tricky_texts.h"

namespace plv::json {
namespace {

using namespace std::literals;

// Builds the object with append in the listed order; the cases here all use distinct keys.
Object object_of(std::initializer_list<Object::Member> members) {
  Object object;
  for (const auto& [key, value] : members) object.append(key, value);
  return object;
}

struct LayoutCase {
  std::string_view name;
  Value value;
  std::string_view pretty;
  std::string_view compact;
};

// Pretty indents two spaces per level, puts one element per line and writes ": " after keys.
// Compact has no blanks at all. Empty containers stay as [] or {} in both styles.
TEST(Writer, PrettyAndCompactLayouts) {
  const LayoutCase cases[] = {
      {"scalar", Value(5), "5", "5"},
      {"empty array", Value(Array{}), "[]", "[]"},
      {"empty object", Value(Object{}), "{}", "{}"},
      {"flat array", Value(Array{1, "a", nullptr, true}), "[\n  1,\n  \"a\",\n  null,\n  true\n]",
       "[1,\"a\",null,true]"},
      {"member holding empty containers", Value(object_of({{"list", Array{}}, {"map", Object{}}})),
       "{\n  \"list\": [],\n  \"map\": {}\n}", "{\"list\":[],\"map\":{}}"},
      {"array of two objects",
       Value(Array{object_of({{"a", 1}, {"b", Array{2, 3}}}), object_of({{"c", false}})}),
       "[\n"
       "  {\n"
       "    \"a\": 1,\n"
       "    \"b\": [\n"
       "      2,\n"
       "      3\n"
       "    ]\n"
       "  },\n"
       "  {\n"
       "    \"c\": false\n"
       "  }\n"
       "]",
       "[{\"a\":1,\"b\":[2,3]},{\"c\":false}]"},
      {"nested empties", Value(Array{Array{}, Array{Object{}}}), "[\n  [],\n  [\n    {}\n  ]\n]",
       "[[],[{}]]"},
      {"insertion order", Value(object_of({{"z", 1}, {"a", 2}, {"m", 3}})),
       "{\n  \"z\": 1,\n  \"a\": 2,\n  \"m\": 3\n}", "{\"z\":1,\"a\":2,\"m\":3}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_pretty(c.value), c.pretty);
    EXPECT_EQ(to_compact(c.value), c.compact);
  }
}

TEST(Writer, StringEscaping) {
  struct EscapeCase {
    std::string_view text;
    std::string_view written;
  };
  constexpr EscapeCase cases[] = {
      {"", R"("")"},
      {"quote \" backslash \\ tab \t one \x01", R"("quote \" backslash \\ tab \t one \u0001")"},
      {"\b\f\n\r", R"("\b\f\n\r")"},
      {"\0\x0B\x1F\x1E"sv, R"("\u0000\u000b\u001f\u001e")"},
      {"/ \x7F caf\xC3\xA9 \xF0\x9F\x98\x80", "\"/ \x7F caf\xC3\xA9 \xF0\x9F\x98\x80\""},
      {"'single'", R"("'single'")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    // The prefix shows that append_quoted_json adds to the string rather than replacing it.
    std::string out = "prefix:";
    append_quoted_json(out, c.text);
    EXPECT_EQ(out, "prefix:" + std::string(c.written));
    EXPECT_EQ(to_pretty(Value(c.text)), c.written);
  }
  // Every control character has its own escape.
  for (int c = 0; c < 0x20; ++c) {
    const std::string written = to_compact(Value(std::string(1, static_cast<char>(c))));
    EXPECT_EQ(written.size(),
              c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t' ? 4u : 8u)
        << c;
  }
}

TEST(Writer, KeysAreEscapedLikeStrings) {
  EXPECT_EQ(to_compact(Value(object_of({{"a\"b\n", 1}}))), R"({"a\"b\n":1})");
}

TEST(Writer, Numbers) {
  struct NumberCase {
    Value value;
    std::string_view written;
  };
  // Floats always carry ".0" or an exponent, which keeps them apart from integers. 1e16 and 1e-7
  // are written in exponent form, and one past the largest uint64 gets shortest round-trip digits.
  // Infinities and NaN, which JSON cannot hold, become null.
  const NumberCase cases[] = {
      {Value(0), "0"},
      {Value(-1), "-1"},
      {Value(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Value(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {Value(1.0), "1.0"},
      {Value(0.0), "0.0"},
      {Value(-0.0), "-0.0"},
      {Value(100.0), "100.0"},
      {Value(2.5), "2.5"},
      {Value(0.1), "0.1"},
      {Value(1e16), "1e16"},
      {Value(1e-7), "1e-7"},
      {Value(18446744073709551616.0), "1.8446744073709552e19"},
      {Value(std::numeric_limits<double>::infinity()), "null"},
      {Value(-std::numeric_limits<double>::infinity()), "null"},
      {Value(std::nan("")), "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(to_compact(c.value), c.written);
  }
}

// The streamed calls mirror the tree member by member, and writer.value embeds a whole subtree in
// mid-stream. The comparison with to_pretty shows that the default style is Pretty.
TEST(Writer, StreamedRecordEqualsTheTree) {
  std::string streamed;
  Writer writer(streamed);
  writer.begin_object();
  writer.key("idReadable");
  writer.string("P-1");
  writer.key("resolved");
  writer.integer(-5);
  writer.key("size");
  writer.unsigned_integer(7);
  writer.key("customFields");
  writer.begin_array();
  writer.begin_object();
  writer.key("name");
  writer.string("State");
  writer.key("value");
  writer.null();
  writer.end_object();
  writer.end_array();
  writer.key("sprints");
  writer.begin_array();
  writer.end_array();
  writer.key("ratio");
  writer.floating(0.5);
  writer.key("done");
  writer.boolean(false);
  writer.key("raw");
  writer.value(Value(Array{Value(object_of({{"x", 1}}))}));
  writer.end_object();

  const Value tree(
      object_of({{"idReadable", "P-1"},
                 {"resolved", -5},
                 {"size", 7},
                 {"customFields", Array{object_of({{"name", "State"}, {"value", nullptr}})}},
                 {"sprints", Array{}},
                 {"ratio", 0.5},
                 {"done", false},
                 {"raw", Array{object_of({{"x", 1}})}}}));
  EXPECT_EQ(streamed, to_pretty(tree));
  // No trailing newline follows the closing brace.
  EXPECT_EQ(streamed.back(), '}');
}

TEST(Writer, AppendsToWhatIsThere) {
  std::string out = "{\"jsonrpc\":\"2.0\",\"result\":";
  // The writer adds after the text already in out, so a caller can wrap its output in an envelope
  // and close that envelope afterwards.
  Writer writer(out, Writer::Style::Compact);
  writer.value(Value(Array{1}));
  out += '}';
  EXPECT_EQ(out, R"({"jsonrpc":"2.0","result":[1]})");
}

struct LimitCase {
  std::string_view name;
  std::size_t limit;
  bool overflowed;
};

TEST(Writer, PastItsLimitKeepsNothing) {
  // Compact: ["abc",{"k":[1,2]}] is 19 bytes; the limit is looked at before each key and value,
  // and once more when asked.
  const Value document(Array{Value("abc"), object_of({{"k", Array{1, 2}}})});
  // At 19 the text fits exactly, so reaching the limit is not an overflow. At 18 only the final
  // check, made when asked, catches it.
  const LimitCase cases[] = {
      {"well above", 100, false},   {"exactly the text", 19, false},
      {"one byte short", 18, true}, {"passed by a string", 3, true},
      {"nothing allowed", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    Writer writer(out, Writer::Style::Compact);
    writer.limit_size(c.limit);
    writer.value(document);
    EXPECT_EQ(writer.overflowed(), c.overflowed);
    // Output is compared only when there was no overflow, because past the limit what remains is
    // not the document.
    if (!c.overflowed) {
      EXPECT_EQ(out, R"(["abc",{"k":[1,2]}])");
    }
  }
}

// 10000 strings of 32 bytes would take over 320000 bytes. The size and capacity checks show that
// after an overflow the buffer is cut back and stays small, not merely flagged.
TEST(Writer, APassedLimitDropsWhatCameAfter) {
  std::string out;
  Writer writer(out, Writer::Style::Pretty, Writer::Placement::InsideString);
  writer.limit_size(64);
  writer.begin_array();
  for (int i = 0; i < 10000; ++i) writer.string(std::string(32, 'x'));
  writer.end_array();
  EXPECT_TRUE(writer.overflowed());
  // What the calls after the last look wrote, never the whole.
  EXPECT_LT(out.size(), 64U);
  EXPECT_LT(out.capacity(), 1024U);
}

// The text as a key, a string, an array element and a nested member, beside every other kind.
Value value_around(const std::string& text) {
  return Value(object_of(
      {{text, Array{Value(text), 1, std::int64_t{-2}, 2.5, Value(), true, Object{}, Array{}}},
       {"nested", Array{object_of({{text, Value(text)}})}}}));
}

// For each tricky text in both styles, the InsideString output must equal the normal document
// passed through append_escaped_json. The last check spells one case out: a quote inside the value
// becomes \\\" and a newline becomes \\n.
TEST(Writer, InsideAStringWritesTheEscapedFormOfTheDocument) {
  for (const auto style : {Writer::Style::Pretty, Writer::Style::Compact}) {
    for (const std::string& text : plv::test::tricky_texts()) {
      SCOPED_TRACE(::testing::PrintToString(text));
      std::string document;
      Writer(document, style).value(value_around(text));
      std::string inside;
      Writer(inside, style, Writer::Placement::InsideString).value(value_around(text));
      std::string expected;
      append_escaped_json(expected, document);
      EXPECT_EQ(inside, expected);
    }
  }
  std::string inside;
  Writer(inside, Writer::Style::Pretty, Writer::Placement::InsideString)
      .value(Value(object_of({{"a", Value("x\"y\n")}})));
  EXPECT_EQ(inside, R"({\n  \"a\": \"x\\\"y\\n\"\n})");
}

// escaped_string writes the stored escaped form between quotes without escaping it a second time.
// When placed InsideString, it still escapes that whole quoted text once more.
TEST(Writer, AnEscapedStringIsPlacedAsItIs) {
  for (const std::string& text : plv::test::tricky_texts()) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const EscapedText escaped = EscapedText::escape(text);
    std::string document;
    Writer(document).escaped_string(escaped);
    std::string quoted;
    append_quoted_json(quoted, text);
    EXPECT_EQ(document, quoted);
    std::string inside;
    Writer(inside, Writer::Style::Pretty, Writer::Placement::InsideString).escaped_string(escaped);
    std::string expected;
    append_escaped_json(expected, quoted);
    EXPECT_EQ(inside, expected);
  }
}

// escape leaves DEL as it is, and a default EscapedText is empty. text() gives back the original,
// == compares against the plain text, and adopt takes text that is already escaped, so it rebuilds
// an equal value.
TEST(EscapedText, HoldsTheStringsContentAndGivesTheTextBack) {
  EXPECT_EQ(EscapedText::escape("a\"b\\c\n\x01\x7f").escaped(), "a\\\"b\\\\c\\n\\u0001\x7f");
  EXPECT_EQ(EscapedText().escaped(), "");
  for (const std::string& text : plv::test::tricky_texts()) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const EscapedText escaped = EscapedText::escape(text);
    std::string quoted;
    append_quoted_json(quoted, text);
    EXPECT_EQ('"' + escaped.escaped() + '"', quoted);
    EXPECT_EQ(escaped.text(), text);
    EXPECT_TRUE(escaped == text);
    EXPECT_FALSE(escaped == text + " ");
    EXPECT_EQ(EscapedText::adopt(escaped.escaped()), escaped);
  }
}

// Misuse is not returned as an error; it ends the process, and EXPECT_DEATH matches its message by
// substring.
TEST(WriterDeathTest, MisuseIsABrokenInvariant) {
  EXPECT_DEATH(
      {
        std::string out;
        Writer writer(out);
        writer.begin_object();
        writer.integer(1);
      },
      "needs a key");
  EXPECT_DEATH(
      {
        std::string out;
        Writer writer(out);
        writer.begin_array();
        writer.end_object();
      },
      "without an open object");
}

}  // namespace
}  // namespace plv::json

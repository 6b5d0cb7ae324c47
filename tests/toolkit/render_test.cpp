/*
 * Tests how tool results are rendered. to_pretty_json and to_pretty_json_with lay out JSON with
 * two-space indents and fail once the escaped text would pass MAX_TOOL_TEXT_BYTES.
 * tool_call_result wraps text as a single content item, and tool_failure turns a message into an
 * internal error. The size checks count the text as escaped for the response, and the writer
 * reports overflow while it is still writing.
 */
#include "src/toolkit/render.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "platform/json/writer.h"

namespace plovane {
namespace {

namespace json = plv::json;

// Builds an object whose members keep the order given, so the expected texts can fix the order of
// keys.
json::Value object_of(std::initializer_list<std::pair<std::string, json::Value>> members) {
  json::Object object;
  for (const auto& [key, value] : members) object.append(key, value);
  return object;
}

TEST(ToPrettyJson, LaysOutContainersWithTwoSpaces) {
  struct Case {
    json::Value value;
    std::string_view text;
  };
  const Case cases[] = {
      {json::Array{}, "[]"},
      {json::Object{}, "{}"},
      {object_of({{"tags", json::Array{}}}), "{\n  \"tags\": []\n}"},
      {json::Array{object_of({{"id", "1"}, {"n", 2}}), object_of({{"id", "2"}, {"x", nullptr}})},
       "[\n  {\n    \"id\": \"1\",\n    \"n\": 2\n  },\n  {\n    \"id\": \"2\",\n    \"x\": null\n "
       " }\n]"},
      {object_of({{"ok", true}, {"text", "a\"b\\c\td\x01"}, {"plain", "\xC3\xA9/"}}),
       "{\n  \"ok\": true,\n  \"text\": \"a\\\"b\\\\c\\td\\u0001\",\n  \"plain\": "
       "\"\xC3\xA9/\"\n}"},
      {json::Array{json::Value("\b\f\n\r\x1f\x7f"), json::Value(-3), json::Value(2.0),
                   json::Value(0.5), json::Value(std::numeric_limits<double>::quiet_NaN())},
       "[\n  \"\\b\\f\\n\\r\\u001f\x7f\",\n  -3,\n  2.0,\n  0.5,\n  null\n]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ToolText text = to_pretty_json(c.value);
    // Stops this case if rendering failed, so the dereference below never reads an error.
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.text);
  }
}

TEST(ToPrettyJson, RecordWritersShareTheLayout) {
  // A callback that drives the writer directly gets the same layout as rendering a built value.
  const ToolText text = to_pretty_json_with([](json::Writer& writer) {
    writer.begin_object();
    writer.key("id");
    writer.string("1-2");
    writer.key("banned");
    writer.boolean(false);
    writer.end_object();
  });
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "{\n  \"id\": \"1-2\",\n  \"banned\": false\n}");
}

TEST(ToPrettyJson, ATextPastTheLimitFailsTheCall) {
  // Each quote is four bytes in the escaped text, one in the string: the limit is on the text as
  // the response carries it.
  struct Case {
    std::string_view name;
    std::size_t quotes;
    bool fits;
  };
  // Takes off the 12 fixed bytes and divides the rest by four bytes per quote; the at-limit case
  // then expects exactly MAX_TOOL_TEXT_BYTES, so the test assumes that difference divides by four.
  constexpr std::size_t QUOTES_THAT_FIT = (MAX_TOOL_TEXT_BYTES - 12) / 4;
  const Case cases[] = {
      {"at the limit", QUOTES_THAT_FIT, true},
      {"one byte past", QUOTES_THAT_FIT + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ["...."]: the brackets, the line ends, the indent and the string's own quotes add 12 bytes.
    const ToolText text = to_pretty_json_with([&](json::Writer& writer) {
      writer.begin_array();
      writer.string(std::string(c.quotes, '"'));
      writer.end_array();
    });
    if (c.fits) {
      ASSERT_TRUE(text);
      EXPECT_EQ(text->escaped().size(), MAX_TOOL_TEXT_BYTES);
    } else {
      // One more quote adds four escaped bytes, enough to pass the limit.
      ASSERT_FALSE(text);
      // Overflow is an internal error (-32603) whose message names the limit.
      EXPECT_EQ(text.error(),
                (plv::mcp::ProtocolError{-32603, "result text exceeds the limit of 64 MiB"}));
    }
  }
}

TEST(ToPrettyJson, ALongListIsStoppedWhileItIsWritten) {
  // Elements of 1 MiB: the 64th takes the text past the limit, and the writer says so at once,
  // before the rest of the list is written.
  const std::string element(std::size_t{1} << 20, 'x');
  // Stays -1 until the writer first reports overflow.
  int first_past = -1;
  const ToolText text = to_pretty_json_with([&](json::Writer& writer) {
    writer.begin_array();
    for (int i = 0; i < 256; ++i) {
      writer.string(element);
      // Keeps only the first index at which overflowed() turns true; later elements still go
      // through the loop but leave the index alone.
      if (first_past < 0 && writer.overflowed()) first_past = i;
    }
    writer.end_array();
  });
  // 63 elements take a little over 63 MiB (1,048,576 bytes each plus quotes, indent and comma),
  // which is under 67,108,864, so index 63 is the first to cross.
  EXPECT_EQ(first_past, 63);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().message, "result text exceeds the limit of 64 MiB");
}

TEST(ToolCallResult, CarriesTheTextAsTheOnlyItem) {
  // to_compact shows the text's line feeds as \n escapes inside the single text item, and isError
  // is false.
  EXPECT_EQ(json::to_compact(
                tool_call_result(json::EscapedText::escape("{\n  \"ok\": true\n}")).to_value()),
            R"({"content":[{"type":"text","text":"{\n  \"ok\": true\n}"}],"isError":false})");
}

TEST(ToolFailure, IsAnInternalError) {
  // The message passes through unchanged under code -32603.
  EXPECT_EQ(tool_failure("HTTP 404 from x: y"),
            (plv::mcp::ProtocolError{-32603, "HTTP 404 from x: y"}));
}

}  // namespace
}  // namespace plovane

#include "platform/mcp/envelope.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/json/writer.h"
#include "tests/platform/json/tricky_texts.h"

namespace plv::mcp {
namespace {

TEST(Envelope, ResultsAndErrorsKeepTheMemberOrderAndEchoTheId) {
  json::Object result;
  result.append("b", json::Value(1));
  result.append("a", json::Value("x"));
  EXPECT_EQ(response_line(json::Value(7), Outcome(json::Value(result))),
            R"({"jsonrpc":"2.0","id":7,"result":{"b":1,"a":"x"}})");
  EXPECT_EQ(response_line(json::Value("id \"q\""), Outcome(json::Value(json::Object{}))),
            R"({"jsonrpc":"2.0","id":"id \"q\"","result":{}})");
  EXPECT_EQ(
      response_line(json::Value(std::int64_t{-12}),
                    Outcome(std::unexpected(ProtocolError{.code = ProtocolError::INVALID_PARAMS,
                                                          .message = "tool not found"}))),
      R"({"jsonrpc":"2.0","id":-12,"error":{"code":-32602,"message":"tool not found"}})");
  EXPECT_EQ(
      response_line(json::Value(std::uint64_t{18446744073709551615u}),
                    Outcome(std::unexpected(ProtocolError{.code = -32603, .message = "a\nb"}))),
      R"({"jsonrpc":"2.0","id":18446744073709551615,"error":{"code":-32603,"message":"a\nb"}})");
}

// The call result of a tool's text as a tree, as it was built before tool texts were written
// in place: the pretty text first, then the tree around it, then the compact writer over it all.
json::Value tree_result(std::string text) {
  json::Object item;
  item.append("type", json::Value("text"));
  item.append("text", json::Value(std::move(text)));
  json::Array content;
  content.emplace_back(std::move(item));
  json::Object result;
  result.append("content", json::Value(std::move(content)));
  result.append("isError", json::Value(false));
  return json::Value(std::move(result));
}

// A pretty text with the text in every place: key, string, element, nested member.
json::Value value_around(const std::string& text) {
  json::Object inner;
  inner.append(text, json::Value(text));
  json::Object outer;
  outer.append(text, json::Value(json::Array{json::Value(text), json::Value(1), json::Value()}));
  outer.append("nested", json::Value(json::Array{json::Value(std::move(inner))}));
  return json::Value(std::move(outer));
}

json::EscapedText written_inside_a_string(const json::Value& value) {
  std::string escaped;
  json::Writer(escaped, json::Writer::Style::Pretty, json::Writer::Placement::InsideString)
      .value(value);
  return json::EscapedText::adopt(std::move(escaped));
}

// The same escaped text in a buffer with `room` bytes to spare.
json::EscapedText with_room(const json::EscapedText& text, std::size_t room) {
  std::string bytes;
  bytes.reserve(text.escaped().size() + room);
  bytes += text.escaped();
  return json::EscapedText::adopt(std::move(bytes));
}

TEST(Envelope, AToolTextWrittenInPlaceGivesTheLineOfTheTwoStepForm) {
  const json::Value ids[] = {json::Value(7), json::Value("id \"q\"\n\xe2\x80\xa8"),
                             json::Value(std::int64_t{-12})};
  for (const json::Value& id : ids) {
    for (const std::string& text : plv::test::tricky_texts()) {
      SCOPED_TRACE(json::to_compact(id) + " " + ::testing::PrintToString(text));
      struct Form {
        std::string plain;          // the tool's text
        json::EscapedText escaped;  // the same, as the tool now yields it
      };
      const Form forms[] = {
          {text, json::EscapedText::escape(text)},
          {json::to_pretty(value_around(text)), written_inside_a_string(value_around(text))},
      };
      for (const Form& form : forms) {
        const std::string before = response_line(id, Outcome(tree_result(form.plain)));
        const Outcome kept(Result::tool_text(form.escaped));
        EXPECT_EQ(response_line(id, kept), before);
        EXPECT_EQ(*kept, tree_result(form.plain));

        // Consumed, with room in the text's buffer: the line is made there.
        json::EscapedText roomy = with_room(form.escaped, 200);
        const char* const buffer = roomy.escaped().data();
        std::string line = response_line(id, Outcome(Result::tool_text(std::move(roomy))));
        EXPECT_EQ(line, before);
        EXPECT_EQ(line.data(), buffer);
        EXPECT_GT(line.capacity(), line.size());  // the line end fits

        // Consumed, without room: copied once into a buffer of its own.
        line = response_line(id, Outcome(Result::tool_text(with_room(form.escaped, 0))));
        EXPECT_EQ(line, before);
        EXPECT_GT(line.capacity(), line.size());
      }
    }
  }
}

TEST(Envelope, TheParseErrorHasNoId) {
  EXPECT_EQ(parse_error_line(),
            R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"Parse error"}})");
}

}  // namespace
}  // namespace plv::mcp

#include "platform/mcp/envelope.h"

#include <gtest/gtest.h>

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

TEST(Envelope, TheParseErrorHasNoId) {
  EXPECT_EQ(parse_error_line(),
            R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"Parse error"}})");
}

}  // namespace
}  // namespace plv::mcp

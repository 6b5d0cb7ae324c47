#pragma once

#include <expected>
#include <string>
#include <variant>

#include "platform/json/escaped_text.h"
#include "platform/json/value.h"
#include "platform/mcp/protocol_error.h"

namespace plv::mcp {

// The result of a request that succeeded: a JSON value, or the result of a tool call with one
// text item, {"content":[{"type":"text","text":T}],"isError":false}. A tool's text can be
// megabytes long, so it is held already escaped and the response line is made around it, in its
// own buffer.
class Result {
 public:
  Result() = default;                                     // null
  Result(json::Value value) : form_(std::move(value)) {}  // NOLINT: every fixed answer is a value

  [[nodiscard]] static Result tool_text(json::EscapedText text) { return Result(std::move(text)); }

  // The result as a JSON value (built anew for a tool's text).
  [[nodiscard]] json::Value to_value() const;

  friend bool operator==(const Result& result, const json::Value& value) {
    return result.to_value() == value;
  }

 private:
  explicit Result(json::EscapedText text) : form_(std::move(text)) {}

  friend std::string response_line(const json::Value& id,
                                   const std::expected<Result, ProtocolError>&);
  friend std::string response_line(const json::Value& id, std::expected<Result, ProtocolError>&&);

  std::variant<json::Value, json::EscapedText> form_;
};

// What a request yields: its result, or the error sent in its place.
using Outcome = std::expected<Result, ProtocolError>;

// The response line for a request, without the line end: {"jsonrpc":"2.0","id":...,"result":...}
// or {"jsonrpc":"2.0","id":...,"error":{"code":...,"message":...}}. Given the outcome to keep,
// a tool's text is copied into the line once; given it to consume, the line is made in the
// text's own buffer. Either way the buffer of a tool's line has room for the line end.
[[nodiscard]] std::string response_line(const json::Value& id, const Outcome& outcome);
[[nodiscard]] std::string response_line(const json::Value& id, Outcome&& outcome);

// The answer to an unreadable line, which has no id to answer with.
[[nodiscard]] std::string parse_error_line();

}  // namespace plv::mcp

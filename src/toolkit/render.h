#pragma once

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "platform/json/value.h"
#include "platform/json/writer.h"
#include "platform/mcp/protocol_error.h"
#include "tessaly/src/client/client_error.h"
#include "tessaly/src/model/record.h"

namespace plovane {

// What a tool body yields: its result text, or the error of the call.
using ToolText = std::expected<std::string, plv::mcp::ProtocolError>;

// A value as pretty JSON text (two-space indent, no line end after the last character).
// Values made of JSON data always have a text form; the error side is the -32603 a value
// without one would give.
[[nodiscard]] ToolText to_pretty_json(const plv::json::Value& value);

// The pretty text written by a record writer: `write(writer)` appends exactly one value.
template <class Write>
[[nodiscard]] ToolText to_pretty_json_with(Write&& write) {
  std::string text;
  plv::json::Writer writer(text, plv::json::Writer::Style::Pretty);
  std::forward<Write>(write)(writer);
  return text;
}

// A tracker record, or a list of them ("[]" when empty), through the record's own writer.
template <tessaly::model::Record R>
[[nodiscard]] ToolText to_pretty_json(const R& record) {
  return tessaly::model::to_pretty_text(record);
}
template <tessaly::model::Record R>
[[nodiscard]] ToolText to_pretty_json(const std::vector<R>& records) {
  return tessaly::model::to_pretty_text(records);
}

// The tools/call result that carries a tool's text:
// {"content":[{"type":"text","text":text}],"isError":false}.
[[nodiscard]] plv::json::Value tool_call_result(std::string text);

// -32603 with the given message: the error of every failure inside a tool body.
[[nodiscard]] plv::mcp::ProtocolError tool_failure(std::string message);
// The one conversion of a client library error: -32603 with its display text.
[[nodiscard]] plv::mcp::ProtocolError tool_failure(const tessaly::client::ClientError& error);

}  // namespace plovane

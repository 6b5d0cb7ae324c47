#pragma once

#include <expected>
#include <string>

#include "platform/json/value.h"
#include "platform/mcp/protocol_error.h"

namespace plv::mcp {

// What a request yields: its result object, or the error sent in its place.
using Outcome = std::expected<json::Value, ProtocolError>;

// The response line for a request, without the line end: {"jsonrpc":"2.0","id":...,"result":...}
// or {"jsonrpc":"2.0","id":...,"error":{"code":...,"message":...}}.
[[nodiscard]] std::string response_line(const json::Value& id, const Outcome& outcome);

// The answer to an unreadable line, which has no id to answer with.
[[nodiscard]] std::string parse_error_line();

}  // namespace plv::mcp

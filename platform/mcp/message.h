#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/value.h"

namespace plv::mcp {

// A JSON-RPC message as read from one input line.
struct Message {
  enum class Kind : std::uint8_t {
    Request,       // method and id
    Notification,  // method, no id
    PeerResponse,  // a result or error the peer sends back; the layer ignores it
    Invalid,       // anything else: answered with the parse error
  };
  Kind kind = Kind::Invalid;
  json::Value id;  // an integer or a string, for a request
  std::string method;
  std::optional<json::Value> params;  // an object or an array; absent when missing or null
};

// Reads one line as a JSON-RPC 2.0 message: a JSON object with "jsonrpc": "2.0" and either a
// string "method" (a request when it has an "id", a notification otherwise) or an "id" with a
// "result" or an "error" (a response). A request id is an integer or a string: JSON-RPC allows
// null and fractions there, but the peer cannot match a response to such an id, so a request
// that carries one is refused like any other unreadable line. "params", when present and not
// null, must be an object or an array.
[[nodiscard]] Message read_message(std::string_view line);

// The id as a key for the table of running requests: its compact JSON text, so that 1 and "1"
// stay apart.
[[nodiscard]] std::string id_key(const json::Value& id);

}  // namespace plv::mcp

#pragma once

#include <cstdint>
#include <string>

namespace plv::mcp {

// The JSON-RPC error of one request: sent as {"code": code, "message": message}, never with data.
struct ProtocolError {
  std::int32_t code = 0;
  std::string message;

  static constexpr std::int32_t PARSE_ERROR = -32700;
  static constexpr std::int32_t METHOD_NOT_FOUND = -32601;
  static constexpr std::int32_t INVALID_PARAMS = -32602;
  static constexpr std::int32_t INTERNAL_ERROR = -32603;

  friend bool operator==(const ProtocolError&, const ProtocolError&) = default;
};

}  // namespace plv::mcp

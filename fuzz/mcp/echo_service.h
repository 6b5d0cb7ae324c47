#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/json/value.h"
#include "platform/mcp/envelope.h"

namespace plv::fuzz {

// The answer of the handler the fuzzed service runs: {"method": ..., "params": ...} for a request
// with params, and error -32602 naming the method for one without, so that both kinds of response
// carry the peer's own texts and an initialize without params is refused.
[[nodiscard]] mcp::Outcome echo_outcome(const std::string& method,
                                        const std::optional<json::Value>& params);

// Serves `input` as standard input through the protocol layer, with the echo handler, until the
// input has ended and every request started has been answered; gives the bytes written as
// standard output.
[[nodiscard]] std::string serve_input(std::string_view input);

}  // namespace plv::fuzz

/*
 * Defines the non-template rendering helpers: pretty JSON of a plain value, the size-limit and
 * failure errors, the change-made suffix, and the wrapping of escaped text as a call result.
 */
#include "src/toolkit/render.h"

#include <string>

namespace plovane {

namespace json = plv::json;

ToolText to_pretty_json(const json::Value& value) {
  return to_pretty_json_with([&](json::Writer& writer) { writer.value(value); });
}

plv::mcp::ProtocolError tool_text_too_large() {
  // Shifting by 20 turns bytes into MiB: 64 << 20 bytes gives 64, so the message ends "limit of 64
  // MiB".
  return tool_failure("result text exceeds the limit of " +
                      std::to_string(MAX_TOOL_TEXT_BYTES >> 20) + " MiB");
}

ToolText change_made_text(ToolText text) {
  // Only a failed text is changed, by appending to its existing message; a written text passes
  // through untouched.
  if (!text) {
    text.error().message +=
        tessaly::client::change_probably_made("the tracker accepted the request");
  }
  return text;
}

plv::mcp::Result tool_call_result(json::EscapedText text) {
  return plv::mcp::Result::tool_text(std::move(text));
}

plv::mcp::ProtocolError tool_failure(std::string message) {
  return {plv::mcp::ProtocolError::INTERNAL_ERROR, std::move(message)};
}

plv::mcp::ProtocolError tool_failure(const tessaly::client::ClientError& error) {
  return tool_failure(error.to_string());
}

}  // namespace plovane

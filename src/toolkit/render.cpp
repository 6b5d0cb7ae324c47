#include "src/toolkit/render.h"

namespace plovane {

namespace json = plv::json;

ToolText to_pretty_json(const json::Value& value) { return json::to_pretty(value); }

json::Value tool_call_result(std::string text) {
  json::Object item;
  item.append("type", "text");
  item.append("text", std::move(text));
  json::Array content;
  content.emplace_back(std::move(item));
  json::Object result;
  result.append("content", std::move(content));
  result.append("isError", false);
  return result;
}

plv::mcp::ProtocolError tool_failure(std::string message) {
  return {plv::mcp::ProtocolError::INTERNAL_ERROR, std::move(message)};
}

plv::mcp::ProtocolError tool_failure(const tessaly::client::ClientError& error) {
  return tool_failure(error.to_string());
}

}  // namespace plovane

#pragma once

#include <asio/awaitable.hpp>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/value.h"
#include "platform/mcp/envelope.h"
#include "platform/mcp/protocol_error.h"

namespace plovane {

struct TrackerServer;

// The MCP tool record the peer receives: {"name", "description", "inputSchema"} in that order.
struct ToolDescription {
  std::string_view name;
  std::string_view description;
  std::shared_ptr<const plv::json::Object> input_schema;
};

// What a call route receives for one tools/call. The arguments are absent when the call has
// none or null; the server outlives every request.
struct ToolInvocation {
  std::string tool_name;
  std::optional<plv::json::Object> arguments;
  std::shared_ptr<const TrackerServer> server;
};

// The outcome of one tool call: the call result object
// {"content":[{"type":"text","text":...}],"isError":false}, or the request's error.
using CallOutcome = plv::mcp::Outcome;
// Lazy: a route has read the arguments when it returns; the body runs only when awaited.
using ToolFuture = asio::awaitable<CallOutcome>;
using CallRoute = ToolFuture (*)(ToolInvocation);

struct CatalogueEntry {
  ToolDescription tool;
  CallRoute handler = nullptr;
};

// The fixed table of tools, built once at start-up and read-only afterwards.
class ToolCatalogue {
 public:
  void insert(CatalogueEntry entry);
  // Every entry not withheld, sorted by name byte by byte.
  [[nodiscard]] std::vector<ToolDescription> list_tools() const;
  // The entry registered under exactly this name; null when absent or withheld.
  [[nodiscard]] const CatalogueEntry* lookup_tool(std::string_view name) const;

 private:
  std::map<std::string, CatalogueEntry, std::less<>> routes_;
  std::set<std::string, std::less<>> withheld_;
};

// The catalogue of all tools, in registration order.
[[nodiscard]] ToolCatalogue build_tool_catalogue();

}  // namespace plovane

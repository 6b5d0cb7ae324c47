#pragma once

#include <memory>
#include <string_view>

#include "platform/json/value.h"
#include "src/toolkit/argument_field.h"
#include "src/toolkit/call_route.h"
#include "src/toolkit/schema.h"

namespace plovane {

// The MCP tool record the peer receives: {"name", "description", "inputSchema"} in that order.
struct ToolDescription {
  std::string_view name;
  std::string_view description;
  std::shared_ptr<const plv::json::Object> input_schema;
};

struct CatalogueEntry {
  ToolDescription tool;
  CallRoute handler = nullptr;
};

// One tool, whole: its name and description, the input schema of its argument type Args, and
// the route that reads Args and runs the body Run.
template <ArgumentType Args, auto Run>
[[nodiscard]] CatalogueEntry tool(std::string_view name, std::string_view description) {
  return {
      .tool = {.name = name, .description = description, .input_schema = input_schema_for<Args>()},
      .handler = &route<Args, Run>};
}

}  // namespace plovane

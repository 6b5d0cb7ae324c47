#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "src/toolkit/tool_entry.h"

namespace plovane {

// The fixed table of tools, built once at start-up and read-only afterwards.
class ToolCatalogue {
 public:
  void insert(CatalogueEntry entry);
  // Every entry, sorted by name byte by byte.
  [[nodiscard]] std::vector<ToolDescription> list_tools() const;
  // The entry registered under exactly this name; null when absent.
  [[nodiscard]] const CatalogueEntry* lookup_tool(std::string_view name) const;

 private:
  std::map<std::string, CatalogueEntry, std::less<>> routes_;
};

// The catalogue of all tools, in registration order.
[[nodiscard]] ToolCatalogue build_tool_catalogue();

}  // namespace plovane

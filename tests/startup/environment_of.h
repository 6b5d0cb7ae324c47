#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "src/startup/environment.h"

namespace plovane {

// A lookup that sees exactly these variables, as the process environment would give them.
[[nodiscard]] inline VariableLookup environment_of(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

}  // namespace plovane

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plovane::tools::issues {

// An optional text argument handed on present or absent, unchanged; the view refers into `text`.
[[nodiscard]] inline std::optional<std::string_view> as_view(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace plovane::tools::issues

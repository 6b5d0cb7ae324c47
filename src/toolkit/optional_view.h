#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plovane::tools {

// An optional text argument handed on as it is, present or absent; the view refers into `text`.
[[nodiscard]] inline std::optional<std::string_view> optional_view(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace plovane::tools

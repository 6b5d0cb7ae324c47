#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "src/toolkit/argument_field.h"

namespace plovane::tools {

// Shared by the tools that need nothing but the project.
struct ProjectRefArgs {
  std::string short_name;

  static constexpr std::string_view TITLE = "ProjectRefArgs";
  static constexpr auto fields() {
    return std::tuple{
        arg_field("short_name", &ProjectRefArgs::short_name, "Project short name (e.g. `PROJ`).")};
  }
};

}  // namespace plovane::tools

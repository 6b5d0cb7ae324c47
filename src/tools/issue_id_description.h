#pragma once

#include <string_view>

namespace plovane::tools {

// Every tool that names an issue describes its `issue_id` the same way.
inline constexpr std::string_view ISSUE_ID_DESCRIPTION =
    "Issue ID, either the readable ID (e.g. `PROJ-123`) or the database ID.";

}  // namespace plovane::tools

/*
 * Holds the argument structs of the work-item tools, each with a TITLE and a fields() tuple naming
 * every member's key, member pointer and description.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "src/toolkit/argument_field.h"
#include "src/tools/issue_id_description.h"

namespace plovane::tools {

// Has the same single-field shape as IssueIdArgs but is its own type with its own TITLE.
struct ListWorkItemsArgs {
  std::string issue_id;

  static constexpr std::string_view TITLE = "ListWorkItemsArgs";
  static constexpr auto fields() {
    return std::tuple{arg_field("issue_id", &ListWorkItemsArgs::issue_id, ISSUE_ID_DESCRIPTION)};
  }
};

struct AddWorkItemArgs {
  std::string issue_id;
  // Initialized to 0 so the member is never indeterminate; run_add_work_item echoes it back as a
  // number.
  std::uint32_t minutes = 0;
  // A plain string rather than optional, passed to the work-item post as given.
  std::string description;

  static constexpr std::string_view TITLE = "AddWorkItemArgs";
  static constexpr auto fields() {
    return std::tuple{
        arg_field("issue_id", &AddWorkItemArgs::issue_id, ISSUE_ID_DESCRIPTION),
        arg_field("minutes", &AddWorkItemArgs::minutes,
                  "Duration of the work in minutes (must be positive)."),
        arg_field("description", &AddWorkItemArgs::description,
                  "Description of the work performed (required by YouTrack)."),
    };
  }
};

// Both ids go to the delete call, but only work_item_id is echoed in the confirmation.
struct DeleteWorkItemArgs {
  std::string issue_id;
  std::string work_item_id;

  static constexpr std::string_view TITLE = "DeleteWorkItemArgs";
  static constexpr auto fields() {
    return std::tuple{
        arg_field("issue_id", &DeleteWorkItemArgs::issue_id, ISSUE_ID_DESCRIPTION),
        arg_field("work_item_id", &DeleteWorkItemArgs::work_item_id, "The work item's ID."),
    };
  }
};

}  // namespace plovane::tools

/*
 * Holds the argument structs of the issue tools, each with a TITLE and a fields() tuple that gives
 * every member's key, member pointer and description; the std::optional members are the ones that
 * may be absent.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "src/toolkit/argument_field.h"
#include "src/tools/issue_id_description.h"

namespace plovane::tools {

// top and skip are unsigned 32-bit values, so a negative count can never be stored in them.
struct SearchIssuesArgs {
  std::optional<std::string> query;
  // Passed to the search as is; unlike the top of the user listing there is no default here, so an
  // absent value reaches the tracker call absent.
  std::optional<std::uint32_t> top;
  std::optional<std::uint32_t> skip;

  static constexpr std::string_view TITLE = "SearchIssuesArgs";
  static constexpr auto fields() {
    return std::tuple{
        arg_field("query", &SearchIssuesArgs::query,
                  "YouTrack search query, e.g. `project: PROJ State: Open #Unresolved`.\n"
                  "Defaults to all visible issues when empty."),
        arg_field("top", &SearchIssuesArgs::top, "Maximum number of issues to return."),
        arg_field("skip", &SearchIssuesArgs::skip, "Number of issues to skip (for paging)."),
    };
  }
};

struct GetIssueArgs {
  std::string issue_id;

  static constexpr std::string_view TITLE = "GetIssueArgs";
  static constexpr auto fields() {
    return std::tuple{arg_field("issue_id", &GetIssueArgs::issue_id, ISSUE_ID_DESCRIPTION)};
  }
};

struct CreateIssueArgs {
  std::string project_short_name;
  std::string summary;
  // run_create_issue turns an absent description into an empty view, so absent and empty
  // descriptions reach the create call alike.
  std::optional<std::string> description;
  // Unlike description, issue_type and assignee stay optional all the way to the create call.
  std::optional<std::string> issue_type;
  std::optional<std::string> assignee;

  static constexpr std::string_view TITLE = "CreateIssueArgs";
  static constexpr auto fields() {
    return std::tuple{
        arg_field("project_short_name", &CreateIssueArgs::project_short_name,
                  "Project short name the issue belongs to (e.g. `PROJ`)."),
        arg_field("summary", &CreateIssueArgs::summary, "Issue summary (title)."),
        arg_field("description", &CreateIssueArgs::description, "Issue description (Markdown)."),
        arg_field("issue_type", &CreateIssueArgs::issue_type,
                  "Optional issue Type (e.g. `Bug`, `Task`)."),
        arg_field("assignee", &CreateIssueArgs::assignee, "Optional assignee login."),
    };
  }
};

// Both new values are optional; each absent one is passed on as absent to the update call.
struct UpdateIssueArgs {
  std::string issue_id;
  std::optional<std::string> summary;
  std::optional<std::string> description;

  static constexpr std::string_view TITLE = "UpdateIssueArgs";
  static constexpr auto fields() {
    return std::tuple{
        arg_field("issue_id", &UpdateIssueArgs::issue_id, ISSUE_ID_DESCRIPTION),
        arg_field("summary", &UpdateIssueArgs::summary, "New summary (title)."),
        arg_field("description", &UpdateIssueArgs::description, "New description (Markdown)."),
    };
  }
};

struct DeleteIssueArgs {
  std::string issue_id;

  static constexpr std::string_view TITLE = "DeleteIssueArgs";
  static constexpr auto fields() {
    return std::tuple{arg_field("issue_id", &DeleteIssueArgs::issue_id, ISSUE_ID_DESCRIPTION)};
  }
};

// run_apply_command puts issue_id into a one-element list for the command call.
struct ApplyCommandArgs {
  std::string issue_id;
  // Echoed back in the confirmation, only after the command has succeeded.
  std::string command;

  static constexpr std::string_view TITLE = "ApplyCommandArgs";
  static constexpr auto fields() {
    return std::tuple{
        arg_field("issue_id", &ApplyCommandArgs::issue_id, ISSUE_ID_DESCRIPTION),
        arg_field("command", &ApplyCommandArgs::command,
                  "The YouTrack command to apply, e.g. `State Fixed`, `Assignee me`,\n"
                  "`Priority Critical tag regression`, `Estimation 2h`. This is the way to\n"
                  "change state, assignee, priority, type, estimation, tags, and links."),
    };
  }
};

struct ActivitiesArgs {
  std::string issue_id;
  // When absent, run_get_issue_activities asks for 100 entries; a given 0 is passed on as 0, since
  // value_or replaces only absence.
  std::optional<std::uint32_t> limit;

  static constexpr std::string_view TITLE = "ActivitiesArgs";
  static constexpr auto fields() {
    return std::tuple{
        arg_field("issue_id", &ActivitiesArgs::issue_id, ISSUE_ID_DESCRIPTION),
        arg_field("limit", &ActivitiesArgs::limit, "Maximum number of activity entries to return."),
    };
  }
};

// Shared by the tools that need nothing but the issue.
struct IssueIdArgs {
  // Used by the custom-field and attachment listings; GetIssueArgs and DeleteIssueArgs have the
  // same shape but keep their own type and TITLE.
  std::string issue_id;

  static constexpr std::string_view TITLE = "IssueIdArgs";
  static constexpr auto fields() {
    return std::tuple{arg_field("issue_id", &IssueIdArgs::issue_id, ISSUE_ID_DESCRIPTION)};
  }
};

}  // namespace plovane::tools

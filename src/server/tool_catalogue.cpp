#include "src/server/tool_catalogue.h"

#include <algorithm>
#include <array>
#include <utility>

#include "src/server/call_routes.h"
#include "src/toolkit/schema.h"
#include "src/tools/agile/arguments.h"
#include "src/tools/articles/arguments.h"
#include "src/tools/comments/arguments.h"
#include "src/tools/issues/arguments.h"
#include "src/tools/projects/arguments.h"
#include "src/tools/users/arguments.h"
#include "src/tools/work_items/arguments.h"

namespace plovane {

namespace {

using SchemaSource = std::shared_ptr<const plv::json::Object> (*)();

struct ToolRow {
  std::string_view name;
  std::string_view description;
  SchemaSource schema;
  CallRoute route;
};

// Registration order; the peer sees the tools sorted by name.
constexpr ToolRow TOOLS[] = {
    {"search_issues",
     "Search issues with a YouTrack query (e.g. `project: PROJ State: Open #Unresolved`). `top` "
     "limits the count, `skip` offsets for paging. Returns id, summary, custom fields, assignee, "
     "and sprints.",
     &input_schema_for<tools::SearchIssuesArgs>, &call_search_issues},
    {"get_issue",
     "Get a single issue by its readable ID (e.g. `PROJ-123`) or database ID, including "
     "description, custom fields, comments, work items, sprints, and links.",
     &input_schema_for<tools::GetIssueArgs>, &call_get_issue},
    {"create_issue",
     "Create a new issue. Requires the project short name and a summary; description, issue type, "
     "and assignee are optional.",
     &input_schema_for<tools::CreateIssueArgs>, &call_create_issue},
    {"update_issue", "Update an existing issue's summary and/or description.",
     &input_schema_for<tools::UpdateIssueArgs>, &call_update_issue},
    {"delete_issue", "Delete an issue by its ID.", &input_schema_for<tools::DeleteIssueArgs>,
     &call_delete_issue},
    {"apply_command",
     "Apply a YouTrack command to an issue (e.g. `State Fixed`, `Assignee me`, `tag regression`, "
     "`Priority Critical`). General-purpose way to change fields, tags, and links via the command "
     "language.",
     &input_schema_for<tools::ApplyCommandArgs>, &call_apply_command},
    {"get_issue_activities", "Get the change history (activity stream) of an issue.",
     &input_schema_for<tools::ActivitiesArgs>, &call_get_issue_activities},
    {"list_issue_custom_fields", "List the custom fields and their current values on an issue.",
     &input_schema_for<tools::IssueIdArgs>, &call_list_issue_custom_fields},
    {"list_issue_attachments", "List the file attachments on an issue.",
     &input_schema_for<tools::IssueIdArgs>, &call_list_issue_attachments},
    {"list_link_types",
     "List the issue link types configured on the instance (e.g. Relates, Depends on), including "
     "the command-language verbs.",
     &input_schema_for<tools::issues::NoArgs>, &call_list_link_types},
    {"list_comments", "List comments on an issue, including author and timestamps.",
     &input_schema_for<tools::ListCommentsArgs>, &call_list_comments},
    {"add_comment", "Add a comment to an issue.", &input_schema_for<tools::AddCommentArgs>,
     &call_add_comment},
    {"list_work_items", "List time-tracking work items logged against an issue.",
     &input_schema_for<tools::ListWorkItemsArgs>, &call_list_work_items},
    {"add_work_item",
     "Log a time-tracking work item against an issue. Requires the issue ID, a positive duration "
     "in minutes, and a description.",
     &input_schema_for<tools::AddWorkItemArgs>, &call_add_work_item},
    {"delete_work_item", "Delete a work item from an issue by its ID.",
     &input_schema_for<tools::DeleteWorkItemArgs>, &call_delete_work_item},
    {"list_projects",
     "List all projects, including short name, name, description, archived status, and leader.",
     &input_schema_for<tools::projects::NoArgs>, &call_list_projects},
    {"get_project", "Get a single project by its short name.",
     &input_schema_for<tools::ProjectRefArgs>, &call_get_project},
    {"list_project_states", "List the valid State values for a project's State custom field.",
     &input_schema_for<tools::ProjectRefArgs>, &call_list_project_states},
    {"list_project_vcs_processors", "List the VCS integration processors configured on a project.",
     &input_schema_for<tools::ProjectRefArgs>, &call_list_project_vcs_processors},
    {"list_articles",
     "List knowledge base articles, optionally filtered by project short name and/or a search "
     "query.",
     &input_schema_for<tools::ListArticlesArgs>, &call_list_articles},
    {"get_article", "Get a single knowledge base article by ID, including its content.",
     &input_schema_for<tools::ArticleIdArgs>, &call_get_article},
    {"create_article",
     "Create a new knowledge base article. Requires the project short name and a summary; content "
     "and a parent article ID are optional.",
     &input_schema_for<tools::CreateArticleArgs>, &call_create_article},
    {"update_article", "Update an existing article's summary and/or content.",
     &input_schema_for<tools::UpdateArticleArgs>, &call_update_article},
    {"delete_article", "Delete a knowledge base article by ID.",
     &input_schema_for<tools::ArticleIdArgs>, &call_delete_article},
    {"list_boards", "List agile boards (id and name).", &input_schema_for<tools::agile::NoArgs>,
     &call_list_boards},
    {"list_sprints", "List the sprints on an agile board by board name.",
     &input_schema_for<tools::ListSprintsArgs>, &call_list_sprints},
    {"set_issue_sprint", "Assign an issue to a sprint on an agile board (both identified by name).",
     &input_schema_for<tools::SetSprintArgs>, &call_set_issue_sprint},
    {"get_current_user", "Get the current authenticated user.",
     &input_schema_for<tools::users::NoArgs>, &call_get_current_user},
    {"list_users",
     "List users, optionally filtered by a query string matching login, full name, or email.",
     &input_schema_for<tools::ListUsersArgs>, &call_list_users},
    {"get_user", "Get a single user by login.", &input_schema_for<tools::GetUserArgs>,
     &call_get_user},
};

}  // namespace

void ToolCatalogue::insert(CatalogueEntry entry) {
  std::string name(entry.tool.name);
  routes_.insert_or_assign(std::move(name), std::move(entry));
}

std::vector<ToolDescription> ToolCatalogue::list_tools() const {
  // The map already orders its keys with std::less<std::string>, which compares bytes as
  // unsigned values with a prefix first.
  std::vector<ToolDescription> tools;
  tools.reserve(routes_.size());
  for (const auto& [name, entry] : routes_) {
    if (withheld_.contains(name)) continue;
    tools.push_back(entry.tool);
  }
  return tools;
}

const CatalogueEntry* ToolCatalogue::lookup_tool(std::string_view name) const {
  if (withheld_.contains(name)) return nullptr;
  const auto found = routes_.find(name);
  if (found == routes_.end()) return nullptr;
  return &found->second;
}

ToolCatalogue build_tool_catalogue() {
  ToolCatalogue catalogue;
  for (const ToolRow& row : TOOLS) {
    catalogue.insert(
        {.tool = {.name = row.name, .description = row.description, .input_schema = row.schema()},
         .handler = row.route});
  }
  return catalogue;
}

}  // namespace plovane

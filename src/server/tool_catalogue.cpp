/*
 * Holds the tool table: a map from tool name to catalogue entry, filled once by
 * build_tool_catalogue and then only read. Each entry pairs a tool's description with a handler,
 * made by the tool template from an argument type and a run function. list_tools copies the
 * descriptions out in map order for tools/list, and lookup_tool finds the entry a tools/call
 * names. Registration order in the source matters only when two entries share a name.
 */
#include "src/server/tool_catalogue.h"

#include <utility>

#include "src/tools/agile/tools.h"
#include "src/tools/articles/tools.h"
#include "src/tools/comments/tools.h"
#include "src/tools/issues/tools.h"
#include "src/tools/projects/tools.h"
#include "src/tools/users/tools.h"
#include "src/tools/work_items/tools.h"

namespace plovane {

// The key is copied into its own string before the entry is moved into the map. insert_or_assign
// makes a later entry with the same name replace the earlier one, so a duplicate name keeps the
// last registration without any error.
void ToolCatalogue::insert(CatalogueEntry entry) {
  std::string name(entry.tool.name);
  routes_.insert_or_assign(std::move(name), std::move(entry));
}

// Copies every description, so the caller owns the result; reserve sizes the vector once for all
// entries. For example, get_issue comes before get_project, and list_articles before list_boards.
std::vector<ToolDescription> ToolCatalogue::list_tools() const {
  // The map already orders its keys with std::less<std::string>, which compares bytes as
  // unsigned values with a prefix first.
  std::vector<ToolDescription> tools;
  tools.reserve(routes_.size());
  for (const auto& [name, entry] : routes_) {
    tools.push_back(entry.tool);
  }
  return tools;
}

// std::less<> lets a string_view be looked up without building a std::string. The returned pointer
// stays usable as long as the catalogue exists, since later insertions do not move map elements.
const CatalogueEntry* ToolCatalogue::lookup_tool(std::string_view name) const {
  const auto found = routes_.find(name);
  if (found == routes_.end()) return nullptr;
  return &found->second;
}

// Registers thirty tools. Four take NoArgs, list_issue_custom_fields and list_issue_attachments
// share IssueIdArgs, the three project tools after list_projects share ProjectRefArgs, and
// get_article and delete_article share ArticleIdArgs. Each description string is the text the peer
// reads in tools/list, so changing one changes what clients are told about the tool.
ToolCatalogue build_tool_catalogue() {
  // Registration order; the peer sees the tools sorted by name.
  CatalogueEntry tools[] = {
      tool<tools::SearchIssuesArgs, &tools::run_search_issues>(
          "search_issues",
          "Search issues with a YouTrack query (e.g. `project: PROJ State: Open #Unresolved`). "
          "`top` limits the count, `skip` offsets for paging. Returns id, summary, custom fields, "
          "assignee, and sprints."),
      tool<tools::GetIssueArgs, &tools::run_get_issue>(
          "get_issue",
          "Get a single issue by its readable ID (e.g. `PROJ-123`) or database ID, including "
          "description, custom fields, comments, work items, sprints, and links."),
      tool<tools::CreateIssueArgs, &tools::run_create_issue>(
          "create_issue",
          "Create a new issue. Requires the project short name and a summary; description, issue "
          "type, and assignee are optional."),
      tool<tools::UpdateIssueArgs, &tools::run_update_issue>(
          "update_issue", "Update an existing issue's summary and/or description."),
      tool<tools::DeleteIssueArgs, &tools::run_delete_issue>("delete_issue",
                                                             "Delete an issue by its ID."),
      tool<tools::ApplyCommandArgs, &tools::run_apply_command>(
          "apply_command",
          "Apply a YouTrack command to an issue (e.g. `State Fixed`, `Assignee me`, `tag "
          "regression`, `Priority Critical`). General-purpose way to change fields, tags, and "
          "links via the command language."),
      tool<tools::ActivitiesArgs, &tools::run_get_issue_activities>(
          "get_issue_activities", "Get the change history (activity stream) of an issue."),
      tool<tools::IssueIdArgs, &tools::run_list_issue_custom_fields>(
          "list_issue_custom_fields",
          "List the custom fields and their current values on an issue."),
      tool<tools::IssueIdArgs, &tools::run_list_issue_attachments>(
          "list_issue_attachments", "List the file attachments on an issue."),
      tool<NoArgs, &tools::run_list_link_types>(
          "list_link_types",
          "List the issue link types configured on the instance (e.g. Relates, Depends on), "
          "including the command-language verbs."),
      tool<tools::ListCommentsArgs, &tools::run_list_comments>(
          "list_comments", "List comments on an issue, including author and timestamps."),
      tool<tools::AddCommentArgs, &tools::run_add_comment>("add_comment",
                                                           "Add a comment to an issue."),
      tool<tools::ListWorkItemsArgs, &tools::run_list_work_items>(
          "list_work_items", "List time-tracking work items logged against an issue."),
      tool<tools::AddWorkItemArgs, &tools::run_add_work_item>(
          "add_work_item",
          "Log a time-tracking work item against an issue. Requires the issue ID, a positive "
          "duration in minutes, and a description."),
      tool<tools::DeleteWorkItemArgs, &tools::run_delete_work_item>(
          "delete_work_item", "Delete a work item from an issue by its ID."),
      tool<NoArgs, &tools::run_list_projects>("list_projects",
                                              "List all projects, including short name, name, "
                                              "description, archived status, and leader."),
      tool<tools::ProjectRefArgs, &tools::run_get_project>(
          "get_project", "Get a single project by its short name."),
      tool<tools::ProjectRefArgs, &tools::run_list_project_states>(
          "list_project_states", "List the valid State values for a project's State custom field."),
      tool<tools::ProjectRefArgs, &tools::run_list_project_vcs_processors>(
          "list_project_vcs_processors",
          "List the VCS integration processors configured on a project."),
      tool<tools::ListArticlesArgs, &tools::run_list_articles>(
          "list_articles",
          "List knowledge base articles, optionally filtered by project short name and/or a search "
          "query."),
      tool<tools::ArticleIdArgs, &tools::run_get_article>(
          "get_article", "Get a single knowledge base article by ID, including its content."),
      tool<tools::CreateArticleArgs, &tools::run_create_article>(
          "create_article",
          "Create a new knowledge base article. Requires the project short name and a summary; "
          "content and a parent article ID are optional."),
      tool<tools::UpdateArticleArgs, &tools::run_update_article>(
          "update_article", "Update an existing article's summary and/or content."),
      tool<tools::ArticleIdArgs, &tools::run_delete_article>(
          "delete_article", "Delete a knowledge base article by ID."),
      tool<NoArgs, &tools::run_list_boards>("list_boards", "List agile boards (id and name)."),
      tool<tools::ListSprintsArgs, &tools::run_list_sprints>(
          "list_sprints", "List the sprints on an agile board by board name."),
      tool<tools::SetSprintArgs, &tools::run_set_issue_sprint>(
          "set_issue_sprint",
          "Assign an issue to a sprint on an agile board (both identified by name)."),
      tool<NoArgs, &tools::run_get_current_user>("get_current_user",
                                                 "Get the current authenticated user."),
      tool<tools::ListUsersArgs, &tools::run_list_users>(
          "list_users",
          "List users, optionally filtered by a query string matching login, full name, or email."),
      tool<tools::GetUserArgs, &tools::run_get_user>("get_user", "Get a single user by login."),
  };
  // Each entry is moved out of the local array in turn. The array keeps only moved-from entries,
  // which are destroyed on return.
  ToolCatalogue catalogue;
  for (CatalogueEntry& entry : tools) catalogue.insert(std::move(entry));
  return catalogue;
}

}  // namespace plovane

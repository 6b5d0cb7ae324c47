/*
 * Declares the three shared argument readers and one route per tool name that build_tool_catalogue
 * registers, thirty in all. The readers take the invocation by reference because they consume its
 * arguments. Each route takes the invocation by value and owns it from then on. The argument
 * headers included are the ones the shared readers need: issues, projects and articles.
 */
#pragma once

#include <expected>

#include "platform/mcp/protocol_error.h"
#include "src/server/tool_catalogue.h"
#include "src/tools/articles/arguments.h"
#include "src/tools/issues/arguments.h"
#include "src/tools/projects/arguments.h"

namespace plovane {

// The readers shared by every tool of their argument type; each takes the arguments out of
// the invocation and leaves the rest of it.
[[nodiscard]] std::expected<tools::IssueIdArgs, plv::mcp::ProtocolError> read_issue_id_args(
    ToolInvocation& invocation);
[[nodiscard]] std::expected<tools::ProjectRefArgs, plv::mcp::ProtocolError> read_project_ref_args(
    ToolInvocation& invocation);
[[nodiscard]] std::expected<tools::ArticleIdArgs, plv::mcp::ProtocolError> read_article_id_args(
    ToolInvocation& invocation);

// One route per tool: reads the call's arguments before returning and gives the future of the
// call, finished with -32602 when they cannot be read, otherwise running the tool's body.
[[nodiscard]] ToolFuture call_search_issues(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_get_issue(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_create_issue(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_update_issue(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_delete_issue(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_apply_command(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_get_issue_activities(ToolInvocation invocation);
// This route and the next read through read_issue_id_args, so both reject the same malformed
// arguments with the same error.
[[nodiscard]] ToolFuture call_list_issue_custom_fields(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_list_issue_attachments(ToolInvocation invocation);
// list_link_types, list_projects, list_boards and get_current_user each read their group's NoArgs
// type.
[[nodiscard]] ToolFuture call_list_link_types(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_list_comments(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_add_comment(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_list_work_items(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_add_work_item(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_delete_work_item(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_list_projects(ToolInvocation invocation);
// This route and the next two read through read_project_ref_args and therefore accept identical
// arguments.
[[nodiscard]] ToolFuture call_get_project(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_list_project_states(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_list_project_vcs_processors(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_list_articles(ToolInvocation invocation);
// Article get and delete both read through read_article_id_args.
[[nodiscard]] ToolFuture call_get_article(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_create_article(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_update_article(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_delete_article(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_list_boards(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_list_sprints(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_set_issue_sprint(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_get_current_user(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_list_users(ToolInvocation invocation);
[[nodiscard]] ToolFuture call_get_user(ToolInvocation invocation);

}  // namespace plovane

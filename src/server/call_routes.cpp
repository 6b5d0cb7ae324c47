/*
 * Binds each tool's argument reader to the body that runs it, one function per tool, through the
 * route template, so that each tools/call handler is a plain function. Most routes instantiate
 * read_invocation on the tool's own argument type. The seven tools that share an argument type
 * (issue id, project reference, article id) read through the three named readers at the top
 * instead. Each route takes the invocation by value and moves it into route, which hands the
 * reader a reference to it.
 */
#include "src/server/call_routes.h"

#include "src/toolkit/call_route.h"
#include "src/tools/agile/tools.h"
#include "src/tools/articles/tools.h"
#include "src/tools/comments/tools.h"
#include "src/tools/issues/tools.h"
#include "src/tools/projects/tools.h"
#include "src/tools/users/tools.h"
#include "src/tools/work_items/tools.h"

namespace plovane {

// Reads exactly what read_invocation<IssueIdArgs> reads. The custom-field and attachment routes
// both use it, so they accept and reject the same arguments objects.
std::expected<tools::IssueIdArgs, plv::mcp::ProtocolError> read_issue_id_args(
    ToolInvocation& invocation) {
  return read_invocation<tools::IssueIdArgs>(invocation);
}

// Used by get_project, list_project_states and list_project_vcs_processors. A malformed project
// reference is therefore reported the same way by all three.
std::expected<tools::ProjectRefArgs, plv::mcp::ProtocolError> read_project_ref_args(
    ToolInvocation& invocation) {
  return read_invocation<tools::ProjectRefArgs>(invocation);
}

// Shared by get_article and delete_article, so the article a call can read can also be deleted by
// the same arguments.
std::expected<tools::ArticleIdArgs, plv::mcp::ProtocolError> read_article_id_args(
    ToolInvocation& invocation) {
  return read_invocation<tools::ArticleIdArgs>(invocation);
}

// The reader and body are template arguments, fixed at compile time. The invocation is moved in,
// so the caller's copy is left moved-from.
ToolFuture call_search_issues(ToolInvocation invocation) {
  return route<&read_invocation<tools::SearchIssuesArgs>, &tools::run_search_issues>(
      std::move(invocation));
}

ToolFuture call_get_issue(ToolInvocation invocation) {
  return route<&read_invocation<tools::GetIssueArgs>, &tools::run_get_issue>(std::move(invocation));
}

ToolFuture call_create_issue(ToolInvocation invocation) {
  return route<&read_invocation<tools::CreateIssueArgs>, &tools::run_create_issue>(
      std::move(invocation));
}

ToolFuture call_update_issue(ToolInvocation invocation) {
  return route<&read_invocation<tools::UpdateIssueArgs>, &tools::run_update_issue>(
      std::move(invocation));
}

ToolFuture call_delete_issue(ToolInvocation invocation) {
  return route<&read_invocation<tools::DeleteIssueArgs>, &tools::run_delete_issue>(
      std::move(invocation));
}

ToolFuture call_apply_command(ToolInvocation invocation) {
  return route<&read_invocation<tools::ApplyCommandArgs>, &tools::run_apply_command>(
      std::move(invocation));
}

ToolFuture call_get_issue_activities(ToolInvocation invocation) {
  return route<&read_invocation<tools::ActivitiesArgs>, &tools::run_get_issue_activities>(
      std::move(invocation));
}

// This route uses the named reader rather than read_invocation, because the tool takes only an
// issue id, the same IssueIdArgs as list_issue_attachments below.
ToolFuture call_list_issue_custom_fields(ToolInvocation invocation) {
  return route<&read_issue_id_args, &tools::run_list_issue_custom_fields>(std::move(invocation));
}

ToolFuture call_list_issue_attachments(ToolInvocation invocation) {
  return route<&read_issue_id_args, &tools::run_list_issue_attachments>(std::move(invocation));
}

// The argument type is the issues group's own NoArgs. Each group with an argument-less tool reads
// with its group's NoArgs; projects, agile and users below do likewise.
ToolFuture call_list_link_types(ToolInvocation invocation) {
  return route<&read_invocation<tools::issues::NoArgs>, &tools::run_list_link_types>(
      std::move(invocation));
}

ToolFuture call_list_comments(ToolInvocation invocation) {
  return route<&read_invocation<tools::ListCommentsArgs>, &tools::run_list_comments>(
      std::move(invocation));
}

ToolFuture call_add_comment(ToolInvocation invocation) {
  return route<&read_invocation<tools::AddCommentArgs>, &tools::run_add_comment>(
      std::move(invocation));
}

ToolFuture call_list_work_items(ToolInvocation invocation) {
  return route<&read_invocation<tools::ListWorkItemsArgs>, &tools::run_list_work_items>(
      std::move(invocation));
}

ToolFuture call_add_work_item(ToolInvocation invocation) {
  return route<&read_invocation<tools::AddWorkItemArgs>, &tools::run_add_work_item>(
      std::move(invocation));
}

ToolFuture call_delete_work_item(ToolInvocation invocation) {
  return route<&read_invocation<tools::DeleteWorkItemArgs>, &tools::run_delete_work_item>(
      std::move(invocation));
}

ToolFuture call_list_projects(ToolInvocation invocation) {
  return route<&read_invocation<tools::projects::NoArgs>, &tools::run_list_projects>(
      std::move(invocation));
}

// This route and the two after it share read_project_ref_args.
ToolFuture call_get_project(ToolInvocation invocation) {
  return route<&read_project_ref_args, &tools::run_get_project>(std::move(invocation));
}

ToolFuture call_list_project_states(ToolInvocation invocation) {
  return route<&read_project_ref_args, &tools::run_list_project_states>(std::move(invocation));
}

ToolFuture call_list_project_vcs_processors(ToolInvocation invocation) {
  return route<&read_project_ref_args, &tools::run_list_project_vcs_processors>(
      std::move(invocation));
}

ToolFuture call_list_articles(ToolInvocation invocation) {
  return route<&read_invocation<tools::ListArticlesArgs>, &tools::run_list_articles>(
      std::move(invocation));
}

// get_article and the delete_article route further down both read their ArticleIdArgs through
// read_article_id_args.
ToolFuture call_get_article(ToolInvocation invocation) {
  return route<&read_article_id_args, &tools::run_get_article>(std::move(invocation));
}

ToolFuture call_create_article(ToolInvocation invocation) {
  return route<&read_invocation<tools::CreateArticleArgs>, &tools::run_create_article>(
      std::move(invocation));
}

ToolFuture call_update_article(ToolInvocation invocation) {
  return route<&read_invocation<tools::UpdateArticleArgs>, &tools::run_update_article>(
      std::move(invocation));
}

ToolFuture call_delete_article(ToolInvocation invocation) {
  return route<&read_article_id_args, &tools::run_delete_article>(std::move(invocation));
}

// Uses the agile group's NoArgs; listing boards reads no arguments.
ToolFuture call_list_boards(ToolInvocation invocation) {
  return route<&read_invocation<tools::agile::NoArgs>, &tools::run_list_boards>(
      std::move(invocation));
}

ToolFuture call_list_sprints(ToolInvocation invocation) {
  return route<&read_invocation<tools::ListSprintsArgs>, &tools::run_list_sprints>(
      std::move(invocation));
}

ToolFuture call_set_issue_sprint(ToolInvocation invocation) {
  return route<&read_invocation<tools::SetSprintArgs>, &tools::run_set_issue_sprint>(
      std::move(invocation));
}

// Uses users::NoArgs, while list_users and get_user below each read their own argument types.
ToolFuture call_get_current_user(ToolInvocation invocation) {
  return route<&read_invocation<tools::users::NoArgs>, &tools::run_get_current_user>(
      std::move(invocation));
}

ToolFuture call_list_users(ToolInvocation invocation) {
  return route<&read_invocation<tools::ListUsersArgs>, &tools::run_list_users>(
      std::move(invocation));
}

ToolFuture call_get_user(ToolInvocation invocation) {
  return route<&read_invocation<tools::GetUserArgs>, &tools::run_get_user>(std::move(invocation));
}

}  // namespace plovane

/*
 * Declares the issue tool coroutines. Each takes its argument struct by value, so the coroutine
 * frame owns it across suspensions. Each takes the client by const reference, so the client must
 * outlive the awaited call.
 */
#pragma once

#include <asio/awaitable.hpp>

#include "src/toolkit/render.h"
#include "src/tools/issues/arguments.h"
#include "tessaly/src/client/tracker_client.h"

namespace plovane::tools {

// The bodies of the issue tools: each makes its tracker requests one after another and yields
// the result text, or -32603 with the error's text.
[[nodiscard]] asio::awaitable<ToolText> run_search_issues(
    SearchIssuesArgs args, const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_get_issue(GetIssueArgs args,
                                                      const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_create_issue(
    CreateIssueArgs args, const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_update_issue(
    UpdateIssueArgs args, const tessaly::client::TrackerClient& client);
// Answers with a confirmation that names deleted_issue_id, not with the tracker's reply.
[[nodiscard]] asio::awaitable<ToolText> run_delete_issue(
    DeleteIssueArgs args, const tessaly::client::TrackerClient& client);
// Sends one command for the single issue_id.
[[nodiscard]] asio::awaitable<ToolText> run_apply_command(
    ApplyCommandArgs args, const tessaly::client::TrackerClient& client);
// The body falls back to a limit of 100 when none is given.
[[nodiscard]] asio::awaitable<ToolText> run_get_issue_activities(
    ActivitiesArgs args, const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_list_issue_custom_fields(
    IssueIdArgs args, const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_list_issue_attachments(
    IssueIdArgs args, const tessaly::client::TrackerClient& client);
// The only issue tool without an argument struct.
[[nodiscard]] asio::awaitable<ToolText> run_list_link_types(
    const tessaly::client::TrackerClient& client);

}  // namespace plovane::tools

#include "src/tools/issues/tools.h"
#include "src/tools/unbuilt_body.h"

// Tools listed in the catalogue whose bodies are not built yet: their arguments are read and
// checked as usual, then the call fails plainly.
namespace plovane::tools {

asio::awaitable<ToolText> run_search_issues(SearchIssuesArgs /*args*/,
                                            const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_get_issue(GetIssueArgs /*args*/,
                                        const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_create_issue(CreateIssueArgs /*args*/,
                                           const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_update_issue(UpdateIssueArgs /*args*/,
                                           const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_delete_issue(DeleteIssueArgs /*args*/,
                                           const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_apply_command(ApplyCommandArgs /*args*/,
                                            const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_get_issue_activities(
    ActivitiesArgs /*args*/, const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_list_issue_custom_fields(
    IssueIdArgs /*args*/, const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_list_issue_attachments(
    IssueIdArgs /*args*/, const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_list_link_types(const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

}  // namespace plovane::tools

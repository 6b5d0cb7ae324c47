#include "src/toolkit/optional_view.h"
#include "src/tools/issues/tools.h"
#include "tessaly/src/api/issue_changes.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_create_issue(CreateIssueArgs args,
                                           const tessaly::client::TrackerClient& client) {
  // The operation leaves an empty description out of the request, as if none were given.
  const std::string_view description = args.description ? *args.description : std::string_view{};
  co_return to_change_text(co_await tessaly::api::create_issue_record(
      client, args.project_short_name, args.summary, description, optional_view(args.issue_type),
      optional_view(args.assignee)));
}

}  // namespace plovane::tools

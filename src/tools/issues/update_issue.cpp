/*
 * Updates an issue's summary and description, either of which may be absent, and renders the
 * update's result as change text.
 */
#include "src/toolkit/optional_view.h"
#include "src/tools/issues/tools.h"
#include "tessaly/src/api/issue_changes.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_update_issue(UpdateIssueArgs args,
                                           const tessaly::client::TrackerClient& client) {
  co_return to_change_text(co_await tessaly::api::update_issue_record(
      client, args.issue_id, optional_view(args.summary), optional_view(args.description)));
}

}  // namespace plovane::tools
